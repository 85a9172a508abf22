// The cut-list grid: one line per row of the job document, rebuilt whole from `rows`; typing
// goes straight into the row member and is persisted at every keystroke.
import { app } from "./context.js";
import { columns, columnLabels } from "../engine/row-record.js";
import { blankRow, applyPresetNoRender, rowTypes } from "../engine/cut-list.js";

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

function cellText(row, key) {
  const value = row?.[key];
  return value === undefined || value === null ? "" : String(value);
}

function option(value, label = value) {
  const element = document.createElement("option");
  element.value = value;
  element.textContent = label;
  return element;
}

function materialSelect(current) {
  const select = document.createElement("select");
  const names = (app.state.settings.materials ?? []).map((material) => String(material.name));
  // A material that is not in the list (typed elsewhere, pasted, or renamed away) stays
  // visible as an extra first entry instead of silently showing another material. An empty
  // material shows as an empty entry for the same reason.
  if (!names.includes(current)) select.append(option(current));
  select.append(...names.map((name) => option(name)));
  select.value = current;
  return select;
}

function typeSelect(current) {
  const select = document.createElement("select");
  select.append(...rowTypes.map((type) => option(type)));
  select.value = rowTypes.includes(current) ? current : "";
  return select;
}

// One cell's control.
export function renderCell(rowIndex, col) {
  const key = columns[col];
  const text = cellText(app.state.rows[rowIndex], key);
  let control;
  if (key === "material") control = materialSelect(text);
  else if (key === "type") control = typeSelect(text);
  else {
    control = document.createElement("input");
    control.type = "text";
    control.value = text;
    control.spellcheck = false;
    control.autocomplete = "off";
  }
  control.className = centredColumns.has(key) ? "cell centered" : "cell";
  control.dataset.row = String(rowIndex);
  control.dataset.col = String(col);
  control.setAttribute("aria-label", `${columnLabels[col]} ${rowIndex + 1}`);
  const eventName = control.tagName === "SELECT" ? "change" : "input";
  control.addEventListener(eventName, () => updateCell(rowIndex, col, control.value));
  control.addEventListener("focus", () => {
    grid.activeCell = { row: rowIndex, col };
    updateSelectionInfo();
  });
  const td = document.createElement("td");
  td.append(control);
  return td;
}

function renderHead() {
  const head = document.getElementById("sheet-head");
  const table = document.getElementById("sheet");
  if (head.childElementCount > 0) return;
  const colgroup = document.createElement("colgroup");
  const widths = [rowNumberWidth, ...columns.map((key) => columnWidths[key])];
  colgroup.append(
    ...widths.map((width) => {
      const col = document.createElement("col");
      col.style.width = `${width}px`;
      return col;
    }),
  );
  table.prepend(colgroup);
  const tr = document.createElement("tr");
  const number = document.createElement("th");
  number.className = "row-number";
  number.textContent = "#";
  tr.append(number);
  columns.forEach((key, col) => {
    const th = document.createElement("th");
    th.textContent = columnLabels[col];
    if (centredColumns.has(key)) th.className = "centered";
    tr.append(th);
  });
  head.append(tr);
}

// Rebuilds the whole grid from `rows`.
export function renderSheet() {
  renderHead();
  const body = document.getElementById("sheet-body");
  const lines = app.state.rows.map((row, rowIndex) => {
    const tr = document.createElement("tr");
    const number = document.createElement("td");
    number.className = "row-number";
    number.textContent = String(rowIndex + 1);
    tr.append(number, ...columns.map((key, col) => renderCell(rowIndex, col)));
    return tr;
  });
  body.replaceChildren(...lines);
}

function cellControl(row, col) {
  return document.querySelector(`#sheet-body .cell[data-row="${row}"][data-col="${col}"]`);
}

// Stores a cell's text, untrimmed, into its row member; a type change applies its preset.
export function updateCell(rowIndex, col, value) {
  const key = columns[col];
  const row = app.state.rows[rowIndex];
  if (!row) return;
  row[key] = value;
  const notice = key === "type" ? applyPresetNoRender(app.state, rowIndex, value) : "";
  if (notice) {
    renderSheet();
    cellControl(rowIndex, col)?.focus();
    app.toast(notice);
  }
  app.updateStats();
  app.persist();
}

export function updateSelectionInfo() {
  document.getElementById("selection-info").textContent =
    `Selected ${columnLabels[grid.activeCell.col]}`;
}

// Puts the keyboard focus on a cell (clamped to the grid) and highlights its text.
export function focusCell(row, col) {
  const lastRow = app.state.rows.length - 1;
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
  if (app.state.activePage !== "production") return;
  focusCell(grid.activeCell.row, grid.activeCell.col);
}

// "+ Rows": ten blank rows at the end.
export function addRows(count = 10) {
  for (let i = 0; i < count; i += 1) app.state.rows.push(blankRow(app.state));
  renderSheet();
  app.updateStats();
  app.persist();
}

export function initGrid() {
  document.getElementById("grid-add-rows").addEventListener("click", () => addRows());
  document
    .getElementById("grid-paste-help")
    .addEventListener("click", () =>
      app.toast("Copy rows from Excel, click the first cell in Kerfwise, then press Ctrl+V."),
    );
}
