// The first-run setup dialog.
import { app } from "./context.js";
import { renderMaterialOptions, chooseMaterial } from "./job-view.js";
import * as settingsView from "./settings-view.js";
import { applyJobMaterialToBlankRows } from "../engine/job/operations.js";

function field(id) {
  return document.getElementById(id);
}

export function renderSetupOptions() {
  const settings = app.state.settings;
  field("setup-user").value = settings.defaultUser || "";
  field("setup-company").value = settings.companyName || "";
  field("setup-sheet").value = settings.defaultSheet || "49 x 97";
  field("setup-folder").value = settings.outputFolder || "";
  renderMaterialOptions();
  chooseMaterial(field("setup-material"), settings.defaultMaterial || "White Melamine");
}

function hideSetup() {
  field("setup-overlay").hidden = true;
}

export function showSetup() {
  renderSetupOptions();
  field("setup-overlay").hidden = false;
  field("setup-user").focus();
}

export function skipSetup() {
  app.state.settings.setupComplete = true;
  app.persist();
  hideSetup();
}

export function completeSetup() {
  const { settings, job } = app.state;
  settings.defaultUser = field("setup-user").value.trim() || "User";
  settings.companyName = field("setup-company").value.trim() || "Your Company";
  const material = field("setup-material").value;
  if (material) settings.defaultMaterial = material;
  settings.defaultSheet = field("setup-sheet").value.trim() || "49 x 97";
  settings.outputFolder = field("setup-folder").value.trim();
  settings.setupComplete = true;
  if (!job.user) job.user = settings.defaultUser;
  if (!job.material) job.material = settings.defaultMaterial;
  applyJobMaterialToBlankRows(app.state);
  settingsView.renderSettingsPage();
  app.renderSheet();
  app.refreshAll();
  hideSetup();
  app.toast("Kerfwise setup saved.");
}

export function initSetup() {
  field("setup-skip").addEventListener("click", skipSetup);
  field("setup-save").addEventListener("click", completeSetup);
  field("setup-browse").addEventListener("click", () =>
    settingsView.browseOutputFolder("setup-folder"),
  );
}
