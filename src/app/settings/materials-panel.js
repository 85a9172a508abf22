// Markup of the Materials tab: the list of materials with "Add Material" at the left and the
// "Edit Material" card for the selected one at the right.
import { defaultSheetOf } from "../../engine/job/defaults.js";
import { html } from "../markup.js";
import { caption } from "./fields.js";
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

function editCard(material, settings) {
  const name = material?.name ?? "";
  const { width, length } = sheetSize(material, settings);
  return html`<div class="settings-card"><h3 class="settings-subheading">Edit Material</h3>
      <label class="settings-field" for="material-name"><span class="settings-label">Material Name</span>
        <input id="material-name" type="text" value="${name}" autocomplete="off" spellcheck="false"></label>
      <label class="settings-field" for="material-width"><span class="settings-label">Sheet Width</span>
        <input id="material-width" type="text" value="${width}" autocomplete="off"></label>
      <label class="settings-field" for="material-length"><span class="settings-label">Sheet Length</span>
        <input id="material-length" type="text" value="${length}" autocomplete="off"></label>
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
