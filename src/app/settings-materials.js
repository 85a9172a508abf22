// The materials editor: choosing, saving, adding, making default and deleting materials. A
// rename or deletion carries through to the default material, the job header and the cut-list
// rows; library parts keep the material text they hold.
import { app } from "./context.js";
import { materialList } from "./settings-materials-panel.js";
import {
  redrawMaterialChoicesAndGrid,
  renderMaterialTab,
  renderSettings,
} from "./settings-render.js";
import { selectedMaterialIndex, setSelectedMaterialIndex } from "./settings-runtime.js";

function rows() {
  return Array.isArray(app.state.rows) ? app.state.rows : [];
}

function fieldText(id) {
  return String(document.getElementById(id)?.value ?? "").trim();
}

export function selectMaterial(index) {
  setSelectedMaterialIndex(index);
  renderMaterialTab();
}

function redrawAfterMaterialChange(notice) {
  renderSettings();
  redrawMaterialChoicesAndGrid();
  app.refreshAll();
  app.toast(notice);
}

export function saveSelectedMaterial() {
  const settings = app.state.settings;
  const material = materialList(settings)[selectedMaterialIndex()];
  if (!material) return;
  const name = fieldText("material-name");
  if (name === "") {
    app.toast("Material name cannot be blank.");
    return;
  }
  const oldName = material.name;
  material.name = name;
  material.width = fieldText("material-width") || 49;
  material.length = fieldText("material-length") || 97;
  if (settings.defaultMaterial === oldName) settings.defaultMaterial = name;
  if (app.state.job && app.state.job.material === oldName) app.state.job.material = name;
  for (const row of rows()) {
    if (row && row.material === oldName) row.material = name;
  }
  redrawAfterMaterialChange("Material updated.");
}

export function addMaterial() {
  const settings = app.state.settings;
  if (!Array.isArray(settings.materials)) settings.materials = [];
  settings.materials.push({ name: "New Material", width: 49, length: 97 });
  setSelectedMaterialIndex(settings.materials.length - 1);
  renderSettings();
  redrawMaterialChoicesAndGrid();
  app.persist();
}

export function setSelectedMaterialDefault() {
  const material = materialList(app.state.settings)[selectedMaterialIndex()];
  if (!material) return;
  app.state.settings.defaultMaterial = material.name;
  renderSettings();
  app.refreshAll();
  app.toast(`${material.name} set as default.`);
}

export function deleteSelectedMaterial() {
  removeMaterial(selectedMaterialIndex());
}

export function removeMaterial(index) {
  const settings = app.state.settings;
  const materials = materialList(settings);
  const material = materials[index];
  if (!material) return;
  if (materials.length <= 1) {
    app.toast("Keep at least one material.");
    return;
  }
  const name = material.name;
  const question = `Delete ${name}? Existing rows using it will switch to the default material.`;
  if (!window.confirm(question)) return;
  materials.splice(index, 1);
  if (settings.defaultMaterial === name) settings.defaultMaterial = materials[0].name;
  if (app.state.job && app.state.job.material === name) {
    app.state.job.material = settings.defaultMaterial;
  }
  for (const row of rows()) {
    if (row && row.material === name) row.material = settings.defaultMaterial;
  }
  setSelectedMaterialIndex(Math.min(index, materials.length - 1));
  redrawAfterMaterialChange("Material deleted.");
}
