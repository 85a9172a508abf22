// Start-up of the page: restore the job document, draw every screen from it, apply the
// appearance, show the remembered screen and, on a first run, offer the setup dialog.
import { app } from "./context.js";
import { loadState, persist } from "../engine/job-document.js";
import { pageStorage } from "../adapters/storage.js";
import { later } from "../adapters/timers.js";
import { toast } from "./notices.js";
import { renderNav, go } from "./shell.js";
import { renderMaterialOptions, updateJobInputs } from "./job-view.js";
import { renderSheet, initGrid } from "./production-grid.js";
import { updateStats } from "./stats-view.js";
import { updateGreeting, updateRecentJobs, initHome } from "./home-view.js";
import { initHelp } from "./help-view.js";
import { renderSetupOptions, showSetup, initSetup } from "./setup-dialog.js";
import { initJobScreen } from "./job-screen.js";
import { initPackage } from "./package-view.js";
import { newJob, loadSampleJob } from "./job-actions.js";
import { initSettings, applySettings, renderSettingsPage } from "./settings-view.js";
import { renderPartLibraryPage } from "./part-library-view.js";
import { initShortcuts } from "./shortcuts.js";

const storage = pageStorage();
let storageRefusalShown = false;

function persistState() {
  if (persist(app.state, storage)) return;
  console.warn("Local storage refused the job document.");
  // Work stays on screen; the user must know it is no longer kept between runs.
  if (!storageRefusalShown) {
    storageRefusalShown = true;
    toast("Kerfwise could not keep this job in local storage. Save Job to keep a copy.");
  }
}

export function refreshAll() {
  updateGreeting();
  updateJobInputs();
  updateStats();
  updateRecentJobs();
  renderSettingsPage();
  persistState();
}

function wireShell() {
  Object.assign(app, {
    persist: persistState,
    refreshAll,
    toast,
    renderSheet,
    renderMaterialOptions,
    updateStats,
    go,
  });
  initHome({ newJob, loadSampleJob });
  initJobScreen();
  initGrid();
  initPackage();
  initHelp();
  initSetup();
  initShortcuts();
}

export function init() {
  app.state = loadState(storage);
  wireShell();
  renderNav();
  renderMaterialOptions();
  initSettings();
  renderSheet();
  renderPartLibraryPage();
  applySettings();
  refreshAll();
  go(app.state.activePage || "home", false);
  renderSetupOptions();
  if (app.state.settings.setupComplete !== true) later(120, showSetup);
}

init();
