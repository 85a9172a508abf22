// The cut-list grid: one line per row of the job document, rebuilt whole from `rows`; typing
// goes straight into the row member and is persisted at every keystroke.
import { cellText, columns, columnLabels } from "../engine/row-record.js";
import { blankRow, applyPresetNoRender, presetFor, rowTypes } from "../engine/cut-list.js";
import { materialChoices } from "../engine/material-choices.js";
import { later } from "../adapters/timers.js";
import { cellReading, markCellReading } from "./cell-reading.js";
import { elementFrom, html, setMarkup } from "./markup.js";
import { toast } from "./notices.js";
import { change, jobDocument, onChange } from "./store.js";

const centredColumns = new Set(["qty", "width", "length", "front", "back", "left", "right"]);
const columnWidths = {
  part: 156,
  material: 132,
  type: 92,
  qty: 54,
  width: 78,
  length: 78,
  front: 54,
  back: 54,
  left: 54,
  right: 54,
  notes: 220,
};
const rowNumberWidth = 42;

// Runtime only: the cell that has the focus or was selected last.
export const grid = { activeCell: { row: 0, col: 0 } };

export function resetActiveCell() {
  grid.activeCell = { row: 0, col: 0 };
}

function options(names, current) {
  return names.map(
    (name) =>
      html`<option value="${name}"${name === current ? html` selected` : ""}>${name}</option>`,
  );
}

// A material that is not in the list (typed elsewhere, pasted, or renamed away) stays visible
// as an extra first entry instead of silently showing another material. An empty material
// shows as an empty entry for the same reason.
function materialSelect(current, attributes) {
  const names = materialChoices(jobDocument().settings, current, { offerEmpty: true });
  return html`<select${attributes}>${options(names, current)}</select>`;
}

function typeSelect(current, attributes) {
  const chosen = rowTypes.includes(current) ? current : "";
  return html`<select${attributes}>${options(rowTypes, chosen)}</select>`;
}

// One cell's control.
function cellMarkup(row, rowIndex, col) {
  const key = columns[col];
  const text = cellText(row, key);
  const label = `${columnLabels[col]} ${rowIndex + 1}`;
  const reading = cellReading(key, text, jobDocument().settings);
  const style = `cell${centredColumns.has(key) ? " centered" : ""}${reading.misread ? " misread" : ""}`;
  const tooltip = reading.misread ? html` title="${reading.title}"` : "";
  const attributes = html` class="${style}" data-row="${rowIndex}" data-col="${col}" aria-label="${label}"${tooltip}`;
  let control;
  if (key === "material") control = materialSelect(text, attributes);
  else if (key === "type") control = typeSelect(text, attributes);
  else {
    control = html`<input type="text"${attributes} value="${text}" spellcheck="false" autocomplete="off">`;
  }
  return html`<td>${control}</td>`;
}

function renderHead() {
  const head = document.getElementById("sheet-head");
  const table = document.getElementById("sheet");
  if (head.childElementCount > 0) return;
  const widths = [rowNumberWidth, ...columns.map((key) => columnWidths[key])];
  const cols = widths.map((width) => html`<col style="width: ${width}px">`);
  table.prepend(elementFrom(html`<colgroup>${cols}</colgroup>`));
  const headings = columns.map(
    (key, col) =>
      html`<th${centredColumns.has(key) ? html` class="centered"` : ""}>${columnLabels[col]}</th>`,
  );
  setMarkup(head, html`<tr><th class="row-number">#</th>${headings}</tr>`);
}

// Rebuilds the whole grid from `rows`.
export function renderSheet() {
  renderHead();
  const lines = jobDocument().rows.map(
    (row, rowIndex) =>
      html`<tr><td class="row-number">${rowIndex + 1}</td>${columns.map((key, col) => cellMarkup(row, rowIndex, col))}</tr>`,
  );
  setMarkup(document.getElementById("sheet-body"), html`${lines}`);
}

function cellControl(row, col) {
  return document.querySelector(`#sheet-body .cell[data-row="${row}"][data-col="${col}"]`);
}

// Stores a cell's text, untrimmed, into its row member; a type change applies its preset.
export function updateCell(rowIndex, col, value) {
  const key = columns[col];
  const doc = jobDocument();
  if (!doc.rows[rowIndex]) return;
  // A preset changes other cells of the row, so the grid is redrawn; otherwise it already
  // shows the typed text.
  const presetApplies = key === "type" && presetFor(value, doc.settings) !== null;
  const notice = change(presetApplies ? "rows" : "cells", (changed) => {
    changed.rows[rowIndex][key] = value;
    return key === "type" ? applyPresetNoRender(changed, rowIndex, value) : "";
  });
  if (notice) {
    cellControl(rowIndex, col)?.focus();
    toast(notice);
  }
}

export function updateSelectionInfo() {
  document.getElementById("selection-info").textContent =
    `Selected ${columnLabels[grid.activeCell.col]}`;
}

// Puts the keyboard focus on a cell (clamped to the grid) and highlights its text.
export function focusCell(row, col) {
  const lastRow = jobDocument().rows.length - 1;
  const target = {
    row: Math.max(0, Math.min(row, lastRow)),
    col: Math.max(0, Math.min(col, columns.length - 1)),
  };
  const control = cellControl(target.row, target.col);
  if (!control) return;
  grid.activeCell = target;
  control.focus();
  if (control.tagName === "INPUT") control.select();
}

export function focusActiveCell() {
  if (jobDocument().activePage !== "production") return;
  focusCell(grid.activeCell.row, grid.activeCell.col);
}

// "+ Rows": ten blank rows at the end.
export function addRows(count = 10) {
  change("rows", (doc) => {
    for (let i = 0; i < count; i += 1) doc.rows.push(blankRow(doc));
  });
}

function cellPosition(control) {
  return { row: Number(control.dataset.row), col: Number(control.dataset.col) };
}

// Text fields apply at every keystroke, drop-downs when a new entry is chosen.
function onCellEdit(event) {
  const control = event.target;
  if (!control.matches?.(".cell")) return;
  const wanted = control.tagName === "SELECT" ? "change" : "input";
  if (event.type !== wanted) return;
  const { row, col } = cellPosition(control);
  updateCell(row, col, control.value);
  markCellReading(control, columns[col], jobDocument().settings);
}

function onCellFocus(event) {
  if (!event.target.matches?.(".cell")) return;
  grid.activeCell = cellPosition(event.target);
  updateSelectionInfo();
}

export function initGrid() {
  const body = document.getElementById("sheet-body");
  body.addEventListener("input", onCellEdit);
  body.addEventListener("change", onCellEdit);
  body.addEventListener("focusin", onCellFocus);
  document.getElementById("grid-add-rows").addEventListener("click", () => addRows());
  document
    .getElementById("grid-paste-help")
    .addEventListener("click", () =>
      toast("Copy rows from Excel, click the first cell in Kerfwise, then press Ctrl+V."),
    );
  onChange(["rows", "settings"], renderSheet);
  onChange("page", () => later(50, focusActiveCell));
}
