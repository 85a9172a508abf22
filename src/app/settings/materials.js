// The materials editor: choosing, saving, adding, making default and deleting materials. A
// rename or deletion carries through to the default material, the job header and the cut-list
// rows; library parts keep the material text they hold.
import { defaultSheetOf } from "../../engine/job/defaults.js";
import { removalQuestion, removeMaterial } from "../../engine/job/material-removal.js";
import { runDocumentEdit } from "../grid/grid.js";
import { toast } from "../notices.js";
import { materialSideReading, showReading } from "./length-fields.js";
import { change, jobDocument } from "../store.js";
import { materialList } from "./materials-panel.js";
import { sizeRow, typedStock } from "./material-stock.js";
import { elementFrom } from "../markup.js";
import { renderMaterialTab } from "./render.js";
import { selectedMaterialIndex, setSelectedMaterialIndex } from "./runtime.js";

// A material's name reaches the job header and the rows as well as the settings.
const materialTopics = ["settings", "job", "rows"];

function rows(doc) {
  return Array.isArray(doc.rows) ? doc.rows : [];
}

function fieldText(id) {
  return String(document.getElementById(id)?.value ?? "").trim();
}

export function selectMaterial(index) {
  setSelectedMaterialIndex(index);
  renderMaterialTab();
}

// Gives every holder of the material `from` the material `to`.
function renameEverywhere(doc, from, to) {
  if (doc.settings.defaultMaterial === from) doc.settings.defaultMaterial = to;
  if (doc.job && doc.job.material === from) doc.job.material = to;
  for (const row of rows(doc)) {
    if (row && row.material === from) row.material = to;
  }
}

// The note under a sheet side's field follows the typing; only "Save" stores it.
export function showMaterialSideReading(input) {
  const settings = jobDocument().settings;
  showReading(input, sideReading(input, settings));
}

function sideReading(input, settings) {
  return materialSideReading(input, settings, defaultSheetOf(settings)[input.dataset.materialSide]);
}

// The first sheet side whose text cannot be read, as the notice names it, or "".
function unreadSide(settings) {
  for (const [id, label] of sideFields) {
    const input = document.getElementById(id);
    if (!input) continue;
    const reading = sideReading(input, settings);
    showReading(input, reading);
    if (!reading.ok) return `${label}: ${reading.note}`;
  }
  return "";
}

const sideFields = [
  ["material-width", "Sheet Width"],
  ["material-length", "Sheet Length"],
];

export function saveSelectedMaterial() {
  const material = materialList(jobDocument().settings)[selectedMaterialIndex()];
  if (!material) return;
  const name = fieldText("material-name");
  if (name === "") {
    toast("Material name cannot be blank.");
    return;
  }
  const unread = unreadSide(jobDocument().settings);
  if (unread !== "") {
    toast(`${unread} The material was not changed.`);
    return;
  }
  const stock = typedStock(jobDocument().settings);
  if (stock.problem !== "") {
    toast(`${stock.problem} The material was not changed.`);
    return;
  }
  change(materialTopics, (doc) => {
    const oldName = material.name;
    material.name = name;
    const sheet = defaultSheetOf(doc.settings);
    material.width = fieldText("material-width") || sheet.width;
    material.length = fieldText("material-length") || sheet.length;
    stock.apply(material);
    renameEverywhere(doc, oldName, name);
  });
  toast("Material updated.");
}

// Marks the selected material as having grain, or takes the mark away (the member goes, so a
// record never marked stays as it was).
export function toggleSelectedMaterialGrain() {
  const material = materialList(jobDocument().settings)[selectedMaterialIndex()];
  if (!material) return;
  change("settings", () => {
    if (material.grain === true) delete material.grain;
    else material.grain = true;
  });
}

export function addMaterial() {
  change("settings", ({ settings }) => {
    if (!Array.isArray(settings.materials)) settings.materials = [];
    settings.materials.push({ name: "New Material", ...defaultSheetOf(settings) });
    setSelectedMaterialIndex(settings.materials.length - 1);
  });
}

export function setSelectedMaterialDefault() {
  const material = materialList(jobDocument().settings)[selectedMaterialIndex()];
  if (!material) return;
  change("settings", ({ settings }) => {
    settings.defaultMaterial = material.name;
  });
  toast(`${material.name} set as default.`);
}

// Deleting a material moves its rows to the default; the confirmation says how many, and one
// Ctrl+Z brings the material back with its rows.
export function deleteSelectedMaterial() {
  const index = selectedMaterialIndex();
  const doc = jobDocument();
  const materials = materialList(doc.settings);
  if (!materials[index]) return;
  if (materials.length <= 1) {
    toast("Keep at least one material.");
    return;
  }
  if (!window.confirm(removalQuestion(doc, index))) return;
  const removed = runDocumentEdit((edit) => {
    const change = removeMaterial(doc, index, edit);
    if (change) setSelectedMaterialIndex(Math.min(index, materialList(doc.settings).length - 1));
    return change;
  }, materialTopics);
  if (removed) toast("Material deleted.");
}

// Another sheet size row in the card, or one taken out: like every field of the card, stored
// only by "Save", so what is typed in the others stays.
export function addSheetSize() {
  const button = document.querySelector('[data-action="add-sheet-size"]');
  if (!button) return;
  const rows = [...document.querySelectorAll("[data-size-row]")];
  const next = rows.reduce((most, row) => Math.max(most, Number(row.dataset.sizeRow) + 1), 0);
  const row = elementFrom(sizeRow({}, next));
  button.before(row);
  row.querySelector("input")?.focus();
}

export function removeSheetSize(index) {
  document.querySelector(`[data-size-row="${index}"]`)?.remove();
}
