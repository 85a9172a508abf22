// Start-up of the page: the home screen and the frame register what they draw, the remembered
// screen is loaded when it is another, then the job document is restored and drawn whole, the
// remembered screen shown and, on a first run, the setup dialog offered. The other screens load
// when a control that leads to them is pointed at, focused or used.
import { loadState, storedSequence } from "../engine/job/persistence.js";
import { bridgeAvailable } from "../adapters/bridge.js";
import { pageStorage } from "../adapters/storage.js";
import { later } from "../adapters/timers.js";
import {
  addDxfParts,
  deferredUnits,
  generatePackage,
  importCutListFile,
  importJobClick,
  loadProductionListFile,
  loadSampleJob,
  newJob,
  openExport,
  openRecentJob,
  redo,
  saveJobFile,
  saveSettings,
  printOffcutLabels,
  startBuilding,
  undo,
} from "./deferred-units.js";
import { documentWritten, keepDurableCopy, readDurableCopy } from "./durable-copy.js";
import { initHome } from "./home-view.js";
import { toast } from "./notices.js";
import { defineUnits, loadOnIntent, loadUnit, startedUnit } from "./screen-loader.js";
import { applySettings } from "./settings/appearance.js";
import { go, initShell } from "./shell.js";
import { initShortcuts } from "./shortcuts.js";
import { initStatistics } from "./stats-view.js";
import {
  adoptNewerCopy,
  jobDocument,
  keepIn,
  onChange,
  replaceDocument,
  writtenSequence,
} from "./store.js";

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
    ["Import Cut List…", "", importCutListFile],
    ["Export", "", openExport],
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
  offcuts: [["Print Labels", "primary", printOffcutLabels]],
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

// What the home screen and the frame need; the other screens register when they load.
function registerStartViews() {
  onChange("settings", applySettings);
  initStatistics();
  initHome({ newJob, loadSampleJob, openRecentJob });
  initShell(pageActions);
  initShortcuts({ saveJobFile, importJobClick, newJob, undo, redo });
}

// In the window, the durable copy replaces what the local store gave when it is newer.
async function takeNewerDurableCopy(localSequence) {
  const copy = await readDurableCopy();
  if (copy && copy.sequence > localSequence && writtenSequence() === localSequence + 1) {
    copy.document.activePage = copy.document.activePage || "home";
    adoptNewerCopy(copy.document, copy.sequence);
    startedUnit("setup")?.renderSetupOptions();
  }
  keepDurableCopy();
}

function offerSetup() {
  if (jobDocument().settings.setupComplete !== true) {
    loadUnit("setup").then(
      (dialog) => {
        if (jobDocument().settings.setupComplete !== true) dialog.showSetup();
      },
      () => {}, // Reported by the loader.
    );
  }
}

// Where the home screen's quick-start buttons lead.
const quickParts = {
  newJob: ["jobActions", "job"],
  production: ["production"],
  sample: ["jobActions", "production"],
  parts: ["parts"],
};

// The screen units a button leads to: a screen in the navigation, a quick start, a recent job,
// or a top-bar action.
function unitsOf(button) {
  if (button.dataset.page) return [button.dataset.page];
  if (button.dataset.quick) return quickParts[button.dataset.quick] ?? [];
  if (button.dataset.recent) return ["jobActions", "production"];
  if (button.dataset.actionIndex) {
    const action = pageActions[jobDocument().activePage]?.[Number(button.dataset.actionIndex)];
    return action?.[2].unit ? [action[2].unit] : [];
  }
  return [];
}

async function init() {
  const localSequence = storedSequence(storage);
  keepIn(storage, documentKept, localSequence);
  defineUnits(deferredUnits);
  registerStartViews();
  const doc = loadState(storage);
  doc.activePage = doc.activePage || "home";
  // The remembered screen is drawn with the rest at start (it holds the page's load event).
  await loadUnit(doc.activePage).catch(() => {
    doc.activePage = "home";
  });
  replaceDocument(doc);
  if (jobDocument().settings.setupComplete !== true) later(120, offerSetup);
  takeNewerDurableCopy(localSequence);
  loadOnIntent(document, unitsOf);
}

init();
