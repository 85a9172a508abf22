// The first-run setup dialog.
import { DEFAULT_MATERIAL, DEFAULT_SHEET_TEXT, defaultSettings } from "../engine/job/defaults.js";
import { applyJobMaterialToBlankRows } from "../engine/job/operations.js";
import { truthy } from "../engine/values.js";
import { chooseMaterial, selectTextOnFocus, submitOnEnter } from "./job-view.js";
import { toast } from "./notices.js";
import { browseOutputFolder } from "./settings/output-folder.js";
import { change, jobDocument } from "./store.js";

function field(id) {
  return document.getElementById(id);
}

export function renderSetupOptions() {
  const settings = jobDocument().settings;
  field("setup-user").value = settings.defaultUser || "";
  field("setup-company").value = settings.companyName || "";
  field("setup-sheet").value = settings.defaultSheet || DEFAULT_SHEET_TEXT;
  field("setup-folder").value = settings.outputFolder || "";
  // The plain form stays the default answer.
  const cam = truthy(settings.dxfForCam);
  field("setup-dxf-cam").checked = cam;
  field("setup-dxf-plain").checked = !cam;
  chooseMaterial(field("setup-material"), settings, settings.defaultMaterial || DEFAULT_MATERIAL);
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
  change("settings", (doc) => {
    doc.settings.setupComplete = true;
  });
  hideSetup();
}

export function completeSetup() {
  const shop = defaultSettings();
  change(["settings", "job", "rows"], (doc) => {
    const { settings, job } = doc;
    settings.defaultUser = field("setup-user").value.trim() || shop.defaultUser;
    settings.companyName = field("setup-company").value.trim() || shop.companyName;
    const material = field("setup-material").value;
    if (material) settings.defaultMaterial = material;
    settings.defaultSheet = field("setup-sheet").value.trim() || DEFAULT_SHEET_TEXT;
    settings.outputFolder = field("setup-folder").value.trim();
    settings.dxfForCam = field("setup-dxf-cam").checked;
    settings.setupComplete = true;
    if (!job.user) job.user = settings.defaultUser;
    if (!job.material) job.material = settings.defaultMaterial;
    applyJobMaterialToBlankRows(doc);
  });
  hideSetup();
  toast("Kerfwise setup saved.");
}

export function initSetup() {
  field("setup-skip").addEventListener("click", skipSetup);
  field("setup-save").addEventListener("click", completeSetup);
  field("setup-browse").addEventListener("click", () => browseOutputFolder("setup-folder"));
  for (const id of ["setup-user", "setup-company", "setup-sheet", "setup-folder"]) {
    selectTextOnFocus(field(id));
  }
  submitOnEnter(field("setup-overlay"), completeSetup);
}
