// Changes to the cut-list rows as the grid makes them. Every change goes through an edit,
// which applies it at once and keeps the steps that undo and redo replay: a cell written
// (with the text it held before) and rows inserted or removed (the row records themselves).
import { cellText } from "../row-record.js";
import { gridColumns } from "../cabinets.js";
import { presetFor } from "../cut-list.js";
import { rectHeight } from "./selection.js";

// Splices without spreading a long list into one call's arguments.
function insertAt(rows, at, added) {
  if (at === rows.length) {
    for (const row of added) rows.push(row);
    return;
  }
  const tail = rows.splice(at);
  for (const row of added) rows.push(row);
  for (const row of tail) rows.push(row);
}

function applyStep(rows, step, forward) {
  if (step.op === "set") {
    rows[step.row][step.key] = forward ? step.after : step.before;
    return;
  }
  const inserting = (step.op === "insert") === forward;
  if (inserting) insertAt(rows, step.at, step.rows);
  else rows.splice(step.at, step.rows.length);
}

export function redoSteps(rows, steps) {
  for (const step of steps) applyStep(rows, step, true);
}

export function undoSteps(rows, steps) {
  for (let i = steps.length - 1; i >= 0; i -= 1) applyStep(rows, steps[i], false);
}

// `makeBlankRow` gives a new blank row (the current default material).
export function createEdit(rows, makeBlankRow) {
  const steps = [];
  const edit = {
    rows,
    steps,
    set(row, key, value) {
      const before = cellText(rows[row], key);
      if (before === value && Object.prototype.hasOwnProperty.call(rows[row], key)) return;
      rows[row][key] = value;
      steps.push({ op: "set", row, key, before, after: value });
    },
    insertRows(at, added) {
      if (added.length === 0) return;
      insertAt(rows, at, added);
      steps.push({ op: "insert", at, rows: added });
    },
    removeRows(at, count) {
      const removed = rows.splice(at, count);
      if (removed.length > 0) steps.push({ op: "remove", at, rows: removed });
    },
    appendBlankRows(count) {
      edit.insertRows(
        rows.length,
        Array.from({ length: count }, () => makeBlankRow()),
      );
    },
    appendBlankRowsUntil(lastRow) {
      if (lastRow >= rows.length) edit.appendBlankRows(lastRow - rows.length + 1);
    },
    // Writes the type preset into a row; returns its notice, or "" when none applies.
    applyPreset(row, type, settings) {
      const preset = presetFor(type, settings);
      if (!preset) return "";
      for (const [key, value] of Object.entries(preset.cells)) edit.set(row, key, value);
      return preset.notice;
    },
  };
  return edit;
}

// Rows whose cells an edit's steps touched, and whether rows moved (insert or remove before
// the end), which shifts every row below.
export function changedRows(steps, rowCountBefore) {
  let first = Infinity;
  let last = -1;
  let shifted = false;
  for (const step of steps) {
    if (step.op === "set") {
      first = Math.min(first, step.row);
      last = Math.max(last, step.row);
      continue;
    }
    first = Math.min(first, step.at);
    last = Math.max(last, step.at + step.rows.length - 1);
    if (step.op === "remove" || step.at < rowCountBefore) shifted = true;
  }
  return { first, last, shifted };
}

// Block paste: line i, value j lands in row start + i, column start + j; rows are appended as
// needed, columns past the last are dropped, values are trimmed and a type value applies its
// preset at once, so later edge values on the same line overwrite the preset's marks. With
// `targets` (a header named the columns), value j lands in column targets[j] (none for null),
// written in column order so that edge values still come after the type.
export function pasteBlock(edit, block, start, settings, targets = null) {
  const keys = gridColumns(settings);
  const order = targets
    ? targets
        .map((col, j) => [col, j])
        .filter(([col]) => col !== null)
        .sort((a, b) => a[0] - b[0])
    : null;
  block.forEach((values, i) => {
    const row = start.row + i;
    edit.appendBlankRowsUntil(row);
    const writes = order ?? values.map((_, j) => [start.col + j, j]);
    for (const [col, j] of writes) {
      const key = keys[col];
      if (!key || j >= values.length) continue;
      const value = values[j].trim();
      edit.set(row, key, value);
      if (key === "type") edit.applyPreset(row, value, settings);
    }
  });
}

// The first selected row's values go into every other selected row; no presets.
export function fillDownRect(edit, rect, settings) {
  const keys = gridColumns(settings);
  edit.appendBlankRowsUntil(rect.lastRow);
  for (let c = rect.firstCol; c <= rect.lastCol; c += 1) {
    const key = keys[c];
    const value = cellText(edit.rows[rect.firstRow], key);
    for (let r = rect.firstRow + 1; r <= rect.lastRow; r += 1) edit.set(r, key, value);
  }
}

// The source block repeats downwards to the target row, without any number series; a type
// value applies its preset.
export function dragFillRect(edit, source, targetRow, settings) {
  const height = rectHeight(source);
  const keys = gridColumns(settings);
  edit.appendBlankRowsUntil(targetRow);
  for (let r = source.lastRow + 1; r <= targetRow; r += 1) {
    const from = source.firstRow + ((r - (source.lastRow + 1)) % height);
    for (let c = source.firstCol; c <= source.lastCol; c += 1) {
      const key = keys[c];
      edit.set(r, key, cellText(edit.rows[from], key));
      if (key === "type") edit.applyPreset(r, cellText(edit.rows[r], key), settings);
    }
  }
}

export function clearRect(edit, rect, settings) {
  const keys = gridColumns(settings);
  for (let r = rect.firstRow; r <= rect.lastRow; r += 1) {
    for (let c = rect.firstCol; c <= rect.lastCol; c += 1) edit.set(r, keys[c], "");
  }
}

// Blank rows above the selection, as many as it is tall.
export function insertRowsAbove(edit, rect, makeBlankRow) {
  const added = Array.from({ length: rectHeight(rect) }, () => makeBlankRow());
  edit.insertRows(rect.firstRow, added);
}

// Removes the selected rows; the grid keeps at least one row.
export function deleteRowsOf(edit, rect) {
  edit.removeRows(rect.firstRow, rectHeight(rect));
  if (edit.rows.length === 0) edit.appendBlankRows(1);
}
