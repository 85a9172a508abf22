// Markup of the Materials tab: the list of materials with "Add Material" at the left and the
// "Edit Material" card for the selected one at the right.
import { defaultSheetOf } from "../../engine/job/defaults.js";
import { sheetSideReading } from "../../engine/length-reading.js";
import { html } from "../markup.js";
import { readingNote } from "./length-fields.js";
import { caption } from "./fields.js";
import { materialStockFields } from "./material-stock.js";
import { selectedMaterialIndex, setSelectedMaterialIndex } from "./runtime.js";

export function materialList(settings) {
  return Array.isArray(settings.materials) ? settings.materials : [];
}

function sizeOrDefault(value, fallback) {
  return value === undefined || value === null || value === "" ? fallback : value;
}

function sheetSize(material, settings) {
  const sheet = defaultSheetOf(settings);
  return {
    width: sizeOrDefault(material?.width, sheet.width),
    length: sizeOrDefault(material?.length, sheet.length),
  };
}

function materialEntry(material, index, settings) {
  const selected = index === selectedMaterialIndex();
  const name = material?.name ?? "";
  const isDefault = name === settings.defaultMaterial ? " - Default" : "";
  const { width, length } = sheetSize(material, settings);
  return html`<button type="button" class="settings-material${selected ? " selected" : ""}" data-material-index="${index}">
      <span class="settings-material-text"><strong>${name}</strong>
      <span class="settings-material-size">${`${width} x ${length}${isDefault}`}</span></span>
      <span class="settings-material-edit">Edit</span></button>`;
}

// Applied at once, like the switches of the other tabs; absent on records never marked.
function grainSwitch(material) {
  const on = material?.grain === true;
  return html`<div class="settings-switch-row"><div class="settings-switch-text"><strong id="material-grain-label">Has grain</strong>
    <span class="settings-caption">Pieces of this material are never turned: their length runs along the sheet's length.</span></div><button aria-labelledby="material-grain-label" type="button" class="settings-switch${on ? " on" : ""}" role="switch" aria-checked="${on}" data-action="material-grain"><span class="settings-switch-knob"></span></button></div>`;
}

// A sheet side's field with the note that says how its text is read; "Save" refuses a text
// that does not read as a size.
function sideField(label, key, value, settings) {
  const id = `material-${key}`;
  const reading = sheetSideReading(value, settings, defaultSheetOf(settings)[key]);
  return html`<label class="settings-field" for="${id}"><span class="settings-label">${label}</span>
        <input id="${id}" type="text" value="${value}" data-material-side="${key}" aria-describedby="${id}-reading" autocomplete="off">${readingNote(`${id}-reading`, reading)}</label>`;
}

function editCard(material, settings) {
  const name = material?.name ?? "";
  const { width, length } = sheetSize(material, settings);
  return html`<div class="settings-card"><h3 class="settings-subheading">Edit Material</h3>
      <label class="settings-field" for="material-name"><span class="settings-label">Material Name</span>
        <input id="material-name" type="text" value="${name}" autocomplete="off" spellcheck="false"></label>
      ${sideField("Sheet Width", "width", width, settings)}
      ${sideField("Sheet Length", "length", length, settings)}
      ${materialStockFields(material)}
      ${grainSwitch(material)}
      <div class="settings-actions"><button type="button" class="btn primary" data-action="save-material">Save</button></div>
      <div class="settings-actions">
        <button type="button" class="btn" data-action="default-material">Set As Default</button>
        <button type="button" class="btn danger" data-action="delete-material">Delete Material</button>
      </div></div>`;
}

export function materialsPanel(settings) {
  const materials = materialList(settings);
  if (selectedMaterialIndex() >= materials.length || selectedMaterialIndex() < 0) {
    setSelectedMaterialIndex(0);
  }
  const entries = materials.map((material, index) => materialEntry(material, index, settings));
  return html`${caption("Click a material to edit its name or sheet size. Sheet size drives estimated sheet counts and DXF grouping.")}
    <div class="settings-materials">
      <div class="settings-material-column"><div class="settings-material-list">${entries}</div>
        <button type="button" class="btn primary" data-action="add-material">Add Material</button></div>
      ${editCard(materials[selectedMaterialIndex()], settings)}
    </div>`;
}
