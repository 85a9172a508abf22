// Markup of the Materials tab: the list of materials with "Add Material" at the left and the
// "Edit Material" card for the selected one at the right.
import { safeText } from "../engine/values.js";
import { captionHtml, safeAttr } from "./settings-markup.js";
import { selectedMaterialIndex, setSelectedMaterialIndex } from "./settings-runtime.js";

export function materialList(settings) {
  return Array.isArray(settings.materials) ? settings.materials : [];
}

function sizeOrDefault(value, fallback) {
  return value === undefined || value === null || value === "" ? fallback : value;
}

function materialEntryHtml(material, index, settings) {
  const selected = index === selectedMaterialIndex();
  const name = material?.name ?? "";
  const isDefault = name === settings.defaultMaterial ? " - Default" : "";
  const size = `${sizeOrDefault(material?.width, 49)} x ${sizeOrDefault(material?.length, 97)}`;
  return `<button type="button" class="settings-material${selected ? " selected" : ""}" data-material-index="${index}">
      <span class="settings-material-text"><strong>${safeText(name)}</strong>
      <span class="settings-material-size">${safeText(size + isDefault)}</span></span>
      <span class="settings-material-edit">Edit</span></button>`;
}

function editCardHtml(material) {
  const name = material?.name ?? "";
  const width = sizeOrDefault(material?.width, 49);
  const length = sizeOrDefault(material?.length, 97);
  return `<div class="settings-card"><h3 class="settings-subheading">Edit Material</h3>
      <label class="settings-field" for="material-name"><span class="settings-label">Material Name</span>
        <input id="material-name" type="text" value="${safeAttr(name)}" autocomplete="off" spellcheck="false"></label>
      <label class="settings-field" for="material-width"><span class="settings-label">Sheet Width</span>
        <input id="material-width" type="text" value="${safeAttr(width)}" autocomplete="off"></label>
      <label class="settings-field" for="material-length"><span class="settings-label">Sheet Length</span>
        <input id="material-length" type="text" value="${safeAttr(length)}" autocomplete="off"></label>
      <div class="settings-actions"><button type="button" class="btn primary" data-action="save-material">Save</button></div>
      <div class="settings-actions">
        <button type="button" class="btn" data-action="default-material">Set As Default</button>
        <button type="button" class="btn danger" data-action="delete-material">Delete Material</button>
      </div></div>`;
}

export function materialsPanelHtml(settings) {
  const materials = materialList(settings);
  if (selectedMaterialIndex() >= materials.length || selectedMaterialIndex() < 0) {
    setSelectedMaterialIndex(0);
  }
  const entries = materials.map((material, index) => materialEntryHtml(material, index, settings));
  return `${captionHtml("Click a material to edit its name or sheet size. Sheet size drives estimated sheet counts and DXF grouping.")}
    <div class="settings-materials">
      <div class="settings-material-column"><div class="settings-material-list">${entries.join("")}</div>
        <button type="button" class="btn primary" data-action="add-material">Add Material</button></div>
      ${editCardHtml(materials[selectedMaterialIndex()])}
    </div>`;
}
