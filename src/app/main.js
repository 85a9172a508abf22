// Start-up of the page: every view registers what it draws, then the job document is restored
// and drawn whole, the remembered screen shown and, on a first run, the setup dialog offered.
import { loadState } from "../engine/job/persistence.js";
import { pageStorage } from "../adapters/storage.js";
import { later } from "../adapters/timers.js";
import { initHelp } from "./help-view.js";
import { initHome } from "./home-view.js";
import {
  importJobClick,
  loadSampleJob,
  newJob,
  saveJobFile,
  startBuilding,
} from "./job-actions.js";
import { initJobScreen } from "./job-view.js";
import { toast } from "./notices.js";
import { generatePackage, initPackage } from "./package-view.js";
import { initGrid } from "./grid/grid.js";
import { addDxfParts, initPartLibrary, loadProductionListFile } from "./parts/view.js";
import { saveSettings } from "./settings/changes.js";
import { initSettings } from "./settings/view.js";
import { initSetup, renderSetupOptions, showSetup } from "./setup-dialog.js";
import { go, initShell } from "./shell.js";
import { initShortcuts } from "./shortcuts.js";
import { initStatistics } from "./stats-view.js";
import { jobDocument, keepIn, replaceDocument } from "./store.js";

// Top-bar buttons per screen, left to right: [label, style, action].
const pageActions = {
  home: [
    ["Open Job File", "", importJobClick],
    ["New Job", "primary", newJob],
  ],
  job: [
    ["Open Sample", "", loadSampleJob],
    ["Start Building", "primary", startBuilding],
  ],
  production: [
    ["Save Job", "", saveJobFile],
    ["Build CNC Files", "secondary", generatePackage],
  ],
  parts: [
    ["Import Production List", "", loadProductionListFile],
    ["+ Add DXF Parts", "primary", addDxfParts],
  ],
  package: [
    ["Save Job", "", saveJobFile],
    ["Regenerate", "primary", generatePackage],
  ],
  settings: [["Save Settings", "primary", saveSettings]],
  help: [["Open Cut List", "primary", () => go("production")]],
};

const storage = pageStorage();
let storageRefusalShown = false;

function storageRefused() {
  console.warn("Local storage refused the job document.");
  // Work stays on screen; the user must know it is no longer kept between runs.
  if (!storageRefusalShown) {
    storageRefusalShown = true;
    toast("Kerfwise could not keep this job in local storage. Save Job to keep a copy.");
  }
}

// Registration order is redraw order: the screens' contents first, the screen shown last.
function registerViews() {
  initSettings();
  initGrid();
  initStatistics();
  initHome({ newJob, loadSampleJob });
  initJobScreen({ startBuilding });
  initPackage({ saveJobFile });
  initPartLibrary();
  initHelp();
  initSetup();
  initShell(pageActions);
  initShortcuts({ saveJobFile, importJobClick, newJob });
}

function init() {
  keepIn(storage, storageRefused);
  registerViews();
  const doc = loadState(storage);
  doc.activePage = doc.activePage || "home";
  replaceDocument(doc);
  renderSetupOptions();
  if (jobDocument().settings.setupComplete !== true) later(120, showSetup);
}

init();
