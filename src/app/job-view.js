// The job screen: its six fields, drawn from the job header, its buttons, and the material
// lists it shares with the setup dialog.
import { materialChoices, materialNames } from "../engine/material-choices.js";
import { todayDate } from "../engine/job/clock.js";
import { editingJobText } from "../engine/job/operations.js";
import { sheetTextReading } from "../engine/length-reading.js";
import { html, setMarkup } from "./markup.js";
import { go } from "./shell.js";
import { jobDocument, onChange } from "./store.js";
import { showReading } from "./settings/length-fields.js";

const fieldIds = {
  customer: "job-customer",
  name: "job-name",
  material: "job-material",
  sheet: "job-sheet",
  user: "job-user",
  date: "job-date",
};

function field(key) {
  return document.getElementById(fieldIds[key]);
}

// Fills a material list and chooses `chosen`, which stays listed even when it is not one of
// the shop's materials, so that "Start Building" does not silently swap the job's material.
export function chooseMaterial(select, settings, chosen) {
  const entries = materialChoices(settings, chosen);
  const options = entries.map((name) => html`<option value="${name}">${name}</option>`);
  setMarkup(select, html`${options}`);
  if (entries.includes(chosen)) select.value = chosen;
}

// The setup dialog's list keeps a choice that is still listed.
function drawSetupMaterials(settings) {
  const setupList = document.getElementById("setup-material");
  const setupChoice = materialNames(settings).includes(setupList.value)
    ? setupList.value
    : settings.defaultMaterial;
  chooseMaterial(setupList, settings, setupChoice);
}

function drawJobFields(doc) {
  const { job, settings } = doc;
  field("customer").value = job.customer ?? "";
  field("name").value = job.name ?? "";
  chooseMaterial(field("material"), settings, job.material || settings.defaultMaterial);
  field("sheet").value = job.sheet || settings.defaultSheet || "";
  showSheetReading(field("sheet"), settings);
  field("user").value = job.user || settings.defaultUser || "";
  field("date").value = job.date || todayDate();
  drawSetupMaterials(settings);
}

// The note under a sheet size field says how its text is read; "Start Building" refuses a
// new text that does not read as a sheet.
export function showSheetReading(input, settings) {
  showReading(input, sheetTextReading(input.value, settings));
}

// Says whether the fields edit the open job, with the way to a blank one.
function drawEditingLine(doc) {
  const text = editingJobText(doc);
  document.getElementById("job-editing").hidden = text === "";
  document.getElementById("job-editing-text").textContent = text;
}

// A field's text is highlighted when it takes the focus, so typing replaces it instead of
// adding to it. The click that gave the focus would drop the caret and undo that.
export function selectTextOnFocus(input) {
  let justFocused = false;
  input.addEventListener("focus", () => {
    input.select();
    justFocused = true;
  });
  input.addEventListener("mouseup", (event) => {
    if (justFocused) event.preventDefault();
    justFocused = false;
  });
}

// Enter in a field of the form (not on one of its buttons) runs `submit`.
export function submitOnEnter(form, submit) {
  form.addEventListener("keydown", (event) => {
    if (event.key !== "Enter" || event.isComposing) return;
    if (!event.target.matches?.("input, select")) return;
    event.preventDefault();
    submit();
  });
}

// The six fields as typed, for startBuilding.
export function readJobFields() {
  const values = {};
  for (const key of Object.keys(fieldIds)) values[key] = field(key).value;
  return values;
}

export function initJobScreen({ startBuilding, newJob }) {
  document.getElementById("job-cancel").addEventListener("click", () => go("home"));
  document.getElementById("job-start").addEventListener("click", () => startBuilding());
  document.getElementById("job-blank").addEventListener("click", () => newJob());
  for (const key of ["customer", "name", "sheet", "user", "date"]) selectTextOnFocus(field(key));
  field("sheet").addEventListener("input", () => {
    showSheetReading(field("sheet"), jobDocument().settings);
  });
  submitOnEnter(document.querySelector("#page-job .fields"), () => startBuilding());
  onChange(["job", "settings"], drawJobFields);
  // Counting a large cut list at every keystroke in the grid would slow typing: the line is
  // drawn when the screen is shown or the job changes.
  onChange(["job", "rows", "page"], (doc) => {
    if (doc.activePage === "job") drawEditingLine(doc);
  });
}
