// The Offcuts screen: the inventory as the database holds it, filtered by material, words and
// size; an offcut edited in its row or deleted (undone with "Undo Delete" until the next
// delete); labels printed for the offcuts shown. The list is read again after every change, so
// two windows and the database never disagree for long and the page never holds the only copy.
import { materialNames } from "../../engine/material-choices.js";
import { filePrefix } from "../../engine/names.js";
import { grainText, offcutLabels, offcutSource } from "../../engine/stock/offcut-labels.js";
import {
  GRAINS,
  filteredOffcuts,
  offcutEdit,
  offcutSizeText,
} from "../../engine/stock/offcut-list.js";
import { readLength } from "../../engine/length-reading.js";
import { unitSystem } from "../../engine/units.js";
import { showLabelSheets } from "../labels/print-view.js";
import { html, setMarkup } from "../markup.js";
import { toast } from "../notices.js";
import { jobDocument, onChange } from "../store.js";
import {
  NEEDS_DESKTOP,
  addOffcuts,
  editOffcut,
  inventoryAvailable,
  inventoryNotice,
  listOffcuts,
  removeOffcuts,
} from "./inventory.js";

let offcuts = [];
let editing = "";
let removed = [];
let filter = { material: "", text: "", least: null };
let readOnce = null;

function byId(id) {
  return document.getElementById(id);
}

function shown() {
  return filteredOffcuts(offcuts, filter);
}

function grainChoices(current) {
  return GRAINS.map(
    (grain) =>
      html`<option value="${grain}"${grain === current ? html` selected` : ""}>${grain === "none" ? "No grain" : grainText(grain)}</option>`,
  );
}

function rowMarkup(offcut) {
  const from = offcutSource(offcut);
  if (offcut.code === editing) {
    return html`<tr data-code="${offcut.code}" class="editing"><td>${offcut.code}</td><td>${offcut.material}</td>
      <td><input data-edit="width" aria-label="Width" value="${offcut.width}"> x <input data-edit="length" aria-label="Length" value="${offcut.length}"></td>
      <td><select data-edit="grain" aria-label="Grain">${grainChoices(offcut.grain)}</select></td><td>${from}</td><td>${offcut.added ?? ""}</td>
      <td><input class="offcut-note-input" data-edit="note" aria-label="Note" value="${offcut.note ?? ""}"></td>
      <td class="offcut-actions"><button type="button" class="btn small primary" data-offcut-action="save">Save</button> <button type="button" class="btn small" data-offcut-action="cancel">Cancel</button></td></tr>`;
  }
  return html`<tr data-code="${offcut.code}"><td>${offcut.code}</td><td>${offcut.material}</td><td>${offcutSizeText(offcut)}</td>
    <td>${grainText(offcut.grain)}</td><td>${from}</td><td>${offcut.added ?? ""}</td><td>${offcut.note ?? ""}</td>
    <td class="offcut-actions"><button type="button" class="btn small" data-offcut-action="edit">Edit</button> <button type="button" class="btn small danger" data-offcut-action="delete">Delete</button></td></tr>`;
}

function drawList() {
  const doc = jobDocument();
  const unit = unitSystem(doc.settings).key;
  const list = shown();
  byId("offcuts-count").textContent = inventoryAvailable()
    ? `${list.length} of ${offcuts.length} offcut${offcuts.length === 1 ? "" : "s"} shown. Sizes in ${unit}.`
    : NEEDS_DESKTOP;
  byId("offcuts-undo").hidden = removed.length === 0;
  const notice = inventoryNotice();
  byId("offcuts-notice").textContent = notice;
  byId("offcuts-notice").hidden = notice === "";
  const body =
    list.length === 0
      ? html`<tr><td colspan="8" class="muted">No offcuts${offcuts.length > 0 ? " match the filter" : " in the inventory yet: Mark as Cut on the package screen adds a job's leftovers"}.</td></tr>`
      : html`${list.map(rowMarkup)}`;
  setMarkup(byId("offcuts-rows"), body);
}

function drawFilters(doc) {
  const select = byId("offcuts-material");
  const names = [...new Set([...materialNames(doc.settings), ...offcuts.map((o) => o.material)])];
  const choices = [
    html`<option value="">All materials</option>`,
    ...names.map(
      (name) =>
        html`<option value="${name}"${name === filter.material ? html` selected` : ""}>${name}</option>`,
    ),
  ];
  setMarkup(select, html`${choices}`);
}

// Reads the inventory and draws it; a failure is told and the list stays as last read.
export async function reloadOffcuts() {
  if (!inventoryAvailable()) {
    offcuts = [];
    drawList();
    return;
  }
  try {
    offcuts = await listOffcuts(jobDocument().settings);
  } catch (error) {
    toast(`Could not read the offcut inventory: ${String(error)}`);
  }
  drawFilters(jobDocument());
  drawList();
}

async function saveEdit(row) {
  const typed = {};
  for (const input of row.querySelectorAll("[data-edit]")) typed[input.dataset.edit] = input.value;
  const edit = offcutEdit(typed, jobDocument().settings);
  if (!edit.ok) {
    toast(`${edit.notice} The offcut was not changed.`);
    return;
  }
  try {
    await editOffcut(jobDocument().settings, row.dataset.code, edit.changes);
    editing = "";
    toast(`Offcut ${row.dataset.code} updated.`);
  } catch (error) {
    toast(`Could not change offcut ${row.dataset.code}: ${String(error)}`);
  }
  await reloadOffcuts();
}

async function deleteOffcut(code) {
  try {
    removed = await removeOffcuts(jobDocument().settings, [code]);
    toast(`Offcut ${code} deleted. Undo Delete puts it back.`);
  } catch (error) {
    toast(`Could not delete offcut ${code}: ${String(error)}`);
  }
  await reloadOffcuts();
}

// Puts the last deleted offcuts back under their own codes.
async function undoDelete() {
  if (removed.length === 0) return;
  // As they were answered, so each comes back with its code, source and note.
  const back = removed;
  try {
    await addOffcuts(jobDocument().settings, back);
    toast(`${back.length === 1 ? `Offcut ${back[0].code}` : `${back.length} offcuts`} put back.`);
    removed = [];
  } catch (error) {
    toast(`Could not put the offcut back: ${String(error)}`);
  }
  await reloadOffcuts();
}

// "Print Labels": one label for every offcut the filter shows.
export function printOffcutLabels() {
  const doc = jobDocument();
  const list = shown();
  if (list.length === 0) {
    toast("No offcuts are shown to print labels for.");
    return;
  }
  showLabelSheets(doc, offcutLabels(list, doc.settings), `${filePrefix(doc)} - Offcut Labels.pdf`);
}

function onClick(event) {
  const button = event.target.closest("[data-offcut-action]");
  if (!button) return;
  const row = button.closest("tr[data-code]");
  const action = button.dataset.offcutAction;
  if (action === "edit") {
    editing = row.dataset.code;
    drawList();
    row.ownerDocument.querySelector(`tr[data-code="${CSS.escape(editing)}"] input`)?.focus();
  } else if (action === "cancel") {
    editing = "";
    drawList();
  } else if (action === "save") saveEdit(row);
  else if (action === "delete") deleteOffcut(row.dataset.code);
}

function readFilter() {
  const settings = jobDocument().settings;
  filter = {
    material: byId("offcuts-material").value,
    text: byId("offcuts-text").value,
    least: {
      width: readLength(byId("offcuts-least-width").value.trim(), settings),
      length: readLength(byId("offcuts-least-length").value.trim(), settings),
    },
  };
  drawList();
}

// Read each time the screen is shown: another window may have changed the inventory.
function onPage(doc) {
  if (doc.activePage !== "offcuts") {
    readOnce = null;
    return;
  }
  if (readOnce === doc) return;
  readOnce = doc;
  reloadOffcuts();
}

export function initOffcuts() {
  byId("offcuts-rows").addEventListener("click", onClick);
  byId("offcuts-rows").addEventListener("keydown", (event) => {
    if (event.key === "Enter" && event.target.matches("[data-edit]")) {
      saveEdit(event.target.closest("tr[data-code]"));
    }
  });
  for (const id of ["offcuts-text", "offcuts-least-width", "offcuts-least-length"]) {
    byId(id).addEventListener("input", readFilter);
  }
  byId("offcuts-material").addEventListener("change", readFilter);
  byId("offcuts-undo").addEventListener("click", undoDelete);
  byId("offcuts-reload").addEventListener("click", reloadOffcuts);
  onChange("page", onPage);
  drawFilters(jobDocument());
  drawList();
}
