// The first-run setup dialog.
import { DEFAULT_MATERIAL, defaultSettings, defaultSheetTextOf } from "../engine/job/defaults.js";
import { applyJobMaterialToBlankRows } from "../engine/job/operations.js";
import { defaultSheets, jobUnits, sheetText } from "../engine/units.js";
import { truthy } from "../engine/values.js";
import { chooseMaterial, selectTextOnFocus, submitOnEnter } from "./job-view.js";
import { sheetTextReading } from "../engine/length-reading.js";
import { toast } from "./notices.js";
import { showReading } from "./settings/length-fields.js";
import { browseOutputFolder } from "./settings/output-folder.js";
import { chooseUnits } from "./settings/units.js";
import { change, jobDocument } from "./store.js";

function field(id) {
  return document.getElementById(id);
}

export function renderSetupOptions() {
  const settings = jobDocument().settings;
  field("setup-user").value = settings.defaultUser || "";
  field("setup-company").value = settings.companyName || "";
  field("setup-sheet").value = settings.defaultSheet || defaultSheetTextOf(settings);
  field("setup-folder").value = settings.outputFolder || "";
  field("setup-units").value = jobUnits(settings);
  showReading(field("setup-sheet"), sheetTextReading(field("setup-sheet").value, settings));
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

// A sheet size still at one unit's default follows the units chosen.
function unitsChosen() {
  const units = field("setup-units").value;
  const sheet = field("setup-sheet");
  const other = units === "mm" ? "in" : "mm";
  if (sheet.value.trim() === sheetText(defaultSheets[other])) {
    sheet.value = sheetText(defaultSheets[jobUnits({ units })]);
  }
}

// The sheet size field read in the units chosen; a text that does not read keeps the dialog
// open with the reason.
function sheetRefused(units) {
  const reading = sheetTextReading(field("setup-sheet").value, {
    ...jobDocument().settings,
    units,
  });
  showReading(field("setup-sheet"), reading);
  if (!reading.ok) toast(reading.note);
  return !reading.ok;
}

export function completeSetup() {
  const shop = defaultSettings();
  // Other units first: the job and the settings are converted (or take that unit's defaults)
  // before the answers below are written in those units.
  const units = field("setup-units").value;
  if (sheetRefused(units)) return;
  if (units !== jobUnits(jobDocument().settings)) chooseUnits(units);
  change(["settings", "job", "rows"], (doc) => {
    const { settings, job } = doc;
    settings.defaultUser = field("setup-user").value.trim() || shop.defaultUser;
    settings.companyName = field("setup-company").value.trim() || shop.companyName;
    const material = field("setup-material").value;
    if (material) settings.defaultMaterial = material;
    settings.defaultSheet = field("setup-sheet").value.trim() || defaultSheetTextOf(settings);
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
  field("setup-units").addEventListener("change", unitsChosen);
  field("setup-sheet").addEventListener("input", () => {
    const units = field("setup-units").value;
    const settings = { ...jobDocument().settings, units };
    showReading(field("setup-sheet"), sheetTextReading(field("setup-sheet").value, settings));
  });
  for (const id of ["setup-user", "setup-company", "setup-sheet", "setup-folder"]) {
    selectTextOnFocus(field(id));
  }
  submitOnEnter(field("setup-overlay"), completeSetup);
}
