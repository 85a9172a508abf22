// Start-up of the page: every view registers what it draws, then the job document is restored
// and drawn whole, the remembered screen shown and, on a first run, the setup dialog offered.
import { loadState, storedSequence } from "../engine/job/persistence.js";
import { bridgeAvailable } from "../adapters/bridge.js";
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
import { initGrid, redo, undo } from "./grid/grid.js";
import { addDxfParts, initPartLibrary, loadProductionListFile } from "./parts/view.js";
import { saveSettings } from "./settings/changes.js";
import { initSettings } from "./settings/view.js";
import { initSetup, renderSetupOptions, showSetup } from "./setup-dialog.js";
import { go, initShell } from "./shell.js";
import { initShortcuts } from "./shortcuts.js";
import { initStatistics } from "./stats-view.js";
import { documentWritten, keepDurableCopy, readDurableCopy } from "./durable-copy.js";
import { adoptNewerCopy, jobDocument, keepIn, replaceDocument, writtenSequence } from "./store.js";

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
const TOO_LARGE = "This job is too large to keep automatically. Save Job to keep a copy.";
const KEPT_WITHOUT_PACKAGE =
  "Local storage is full: the job is kept without the package's files. Build CNC Files makes them again.";
let lastKept = "whole";

// How each write of the document went. A full local store first loses the package's files,
// which can be made again; when even the rest does not fit, a message stays until it does (in
// the window the durable copy has no such limit, so nothing is lost there).
function documentKept({ kept, text, sequence }) {
  if (bridgeAvailable()) documentWritten(text, sequence);
  if (kept !== "whole") console.warn(`Local storage refused the job document; kept: ${kept}.`);
  // After the notice of the action that made the package, which would otherwise replace it.
  if (kept === "without package" && lastKept === "whole")
    later(0, () => toast(KEPT_WITHOUT_PACKAGE));
  const warning = document.getElementById("storage-warning");
  warning.textContent = TOO_LARGE;
  warning.hidden = kept !== "nothing" || bridgeAvailable();
  lastKept = kept;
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
  initShortcuts({ saveJobFile, importJobClick, newJob, undo, redo });
}

// In the window, the durable copy replaces what the local store gave when it is newer.
async function takeNewerDurableCopy(localSequence) {
  const copy = await readDurableCopy();
  if (copy && copy.sequence > localSequence && writtenSequence() === localSequence + 1) {
    copy.document.activePage = copy.document.activePage || "home";
    adoptNewerCopy(copy.document, copy.sequence);
    renderSetupOptions();
  }
  keepDurableCopy();
}

function init() {
  const localSequence = storedSequence(storage);
  keepIn(storage, documentKept, localSequence);
  registerViews();
  const doc = loadState(storage);
  doc.activePage = doc.activePage || "home";
  replaceDocument(doc);
  renderSetupOptions();
  if (jobDocument().settings.setupComplete !== true) {
    later(120, () => {
      if (jobDocument().settings.setupComplete !== true) showSetup();
    });
  }
  takeNewerDurableCopy(localSequence);
}

init();
