// The operations that start, open and save a job, as the screens run them: the engine changes
// the job document, these redraw the screens, persist and give the notices.
import { app } from "./context.js";
import * as jobDocument from "../engine/job-document.js";
import * as settingsView from "./settings-view.js";
import * as partLibraryView from "./part-library-view.js";
import { readJobFields } from "./job-view.js";
import { clearGridHistory, resetActiveCell } from "./grid/grid.js";
import { downloadText } from "./delivery.js";
import { chooseTextFile } from "../adapters/downloads.js";

export function newJob() {
  const result = jobDocument.newJob(app.state);
  if (typeof partLibraryView.clearPartLibraryRuntime === "function") {
    partLibraryView.clearPartLibraryRuntime();
  }
  resetActiveCell();
  app.renderMaterialOptions();
  app.renderSheet();
  app.refreshAll();
  app.go(result.page);
  app.toast(result.notice);
}

export function startBuilding() {
  const result = jobDocument.startBuilding(app.state, readJobFields());
  if (!result.ok) {
    // The fields already taken stay in the header; the screen keeps what was typed.
    app.persist();
    app.toast(result.notice);
    return;
  }
  app.renderSheet();
  app.refreshAll();
  app.go(result.page);
}

export function loadSampleJob() {
  const result = jobDocument.loadSampleJob(app.state);
  clearGridHistory();
  app.renderSheet();
  app.refreshAll();
  app.go(result.page);
  app.toast(result.notice);
}

export function saveJobFile() {
  const { fileName, text } = jobDocument.saveJobFile(app.state);
  app.refreshAll();
  return downloadText(fileName, text);
}

// Replaces the job document with a chosen job file; a file that cannot be read or applied
// leaves the document in use exactly as it was.
export async function importJobClick() {
  let chosen;
  try {
    chosen = await chooseTextFile(".json,application/json");
  } catch (error) {
    console.warn("Job file could not be read.", error);
    app.toast(jobDocument.JOB_FILE_OPEN_FAILED);
    return;
  }
  if (!chosen) return;
  const result = jobDocument.openJobFile(chosen.text);
  if (!result.ok) {
    app.toast(result.notice);
    return;
  }
  app.state = result.state;
  resetActiveCell();
  app.renderMaterialOptions();
  settingsView.renderSettingsPage();
  app.renderSheet();
  settingsView.applySettings();
  app.refreshAll();
  app.go(result.page);
  app.toast(result.notice);
}
