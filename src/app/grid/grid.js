// The cut-list grid: spreadsheet-style editing of the job document's rows. Typing goes straight
// into the row member; every other change runs as one recorded edit, which redraws only the
// lines it touched and can be undone. Each ends in the page's one change path: "cells" when
// only values inside the rows changed, "rows" when rows were added or removed.
import { cellText, rowHasRealData } from "../../engine/row-record.js";
import { gridColumnLabels, gridColumns } from "../../engine/cabinets.js";
import { blankRow } from "../../engine/cut-list.js";
import { BLANK_ROW_COUNT } from "../../engine/job/defaults.js";
import * as selection from "../../engine/grid/selection.js";
import { gridKeyAction, jumpTarget } from "../../engine/grid/keys.js";
import {
  blockText,
  headerPasteNotice,
  isBlockText,
  parseBlock,
  pasteColumns,
  selectedMatrix,
} from "../../engine/grid/block-text.js";
import {
  changedRows,
  clearRect,
  createEdit,
  deleteRowsOf,
  dragFillRect,
  fillDownRect,
  insertRowsAbove,
  pasteBlock,
} from "../../engine/grid/edits.js";
import { createHistory } from "../../engine/grid/history.js";
import { swapJobMembers } from "../../engine/job/job-swap.js";
import {
  copyThroughHiddenField,
  readClipboardText,
  writeClipboardText,
} from "../../adapters/clipboard.js";
import { cancel, later } from "../../adapters/timers.js";
import { toast } from "../notices.js";
import { commit, jobDocument, onChange, topics } from "../store.js";
import { cellOf, columnWidths, createSheetRows, rowNumberWidth } from "./sheet-rows.js";
import { createSelectionPaint, scrollCellIntoView } from "./selection-paint.js";
import { createContextMenu } from "./context-menu.js";

export const gridRuntime = selection.createGridRuntime();
const history = createHistory();
// Larger answers to the Fill Down question would stall the page for minutes.
const fillDownLimit = 10000;
// Chromium's drop-downs take typed letters as one search for about a second.
const typeAheadPause = 1000;

let sheet = null;
let painter = null;
let menu = null;
let wrap = null;
// Focus changes the grid makes itself (moves, a press on a cell) do not reset the selection.
let ownFocusMove = false;
let pressFocus = false;
let ignoredClick = null;
// The cell being edited after F2: its arrows move the caret within its text.
let editing = null;
// A type chosen by typing letters into its drop-down gets its preset once the typing stops.
let typeAhead = { until: 0, pending: null, timer: null };

const rows = () => jobDocument().rows;
const settings = () => jobDocument().settings;
const makeBlankRow = () => blankRow(jobDocument());
const isInput = (control) => control.tagName === "INPUT";
// The grid's columns as the settings show them: the Cabinet column comes and goes.
const columns = () => gridColumns(settings());
const typeColumn = () => columns().indexOf("type");

export function updateSelectionInfo() {
  const info = document.getElementById("selection-info");
  const text = selection.selectionText(gridRuntime, gridColumnLabels(settings()));
  if (info.textContent !== text) info.textContent = text;
}

export function paintSelection() {
  painter.paint(gridRuntime);
  updateSelectionInfo();
}

function clampRuntime() {
  const count = rows().length;
  const { activeCell, anchorCell } = gridRuntime;
  // The Cabinet column went away under a selection that reached the last column.
  const lastCol = columns().length - 1;
  if (Math.max(activeCell.col, anchorCell.col, gridRuntime.selection.lastCol) > lastCol) {
    const chosen = gridRuntime.cellChosen;
    selection.selectCell(
      gridRuntime,
      { row: activeCell.row, col: Math.min(activeCell.col, lastCol) },
      false,
    );
    gridRuntime.cellChosen = chosen;
  }
  if (activeCell.row < count && anchorCell.row < count && gridRuntime.selection.lastRow < count) {
    return;
  }
  const chosen = gridRuntime.cellChosen;
  selection.restoreSelection(gridRuntime, selection.selectionSnapshot(gridRuntime), count);
  gridRuntime.cellChosen = chosen;
}

// Redraws every line from `rows` (a new job, an opened file, material edits).
export function renderSheet() {
  if (!sheet) return;
  sheet.syncAll(rows());
  clampRuntime();
  paintSelection();
}

function redrawAfter(steps, rowCountBefore) {
  const { first, last, shifted } = changedRows(steps, rowCountBefore);
  if (first === Infinity) return;
  sheet.sync(rows(), first, shifted ? Math.max(rowCountBefore, rows().length) - 1 : last);
}

// Persists and redraws the other views: a list of rows that grew or shrank is a "rows" change.
function commitSteps(steps) {
  commit(steps.some((step) => step.op !== "set") ? "rows" : "cells");
}

// Runs one change of the rows as a single undo step. `change(edit)` may move the selection
// and may answer { notice }.
function runEdit(change) {
  const before = selection.selectionSnapshot(gridRuntime);
  const countBefore = rows().length;
  const edit = createEdit(rows(), makeBlankRow);
  const result = change(edit) ?? {};
  history.record(edit.steps, before, selection.selectionSnapshot(gridRuntime));
  redrawAfter(edit.steps, countBefore);
  paintSelection();
  commitSteps(edit.steps);
  if (result.notice) toast(result.notice);
}

// Cells written from outside the grid (the build panel's conversions): [{ row, key, text }],
// one undo step.
export function setCells(cells) {
  runEdit((edit) => {
    for (const { row, key, text } of cells) edit.set(row, key, text);
  });
}

// A change made outside the grid that rewrites rows as well (deleting a material): the rows
// change through `change(edit)`, which answers the document change for the history
// ({ put, before, after }) or null for none. One undo step takes back both. The grid may not
// be drawn yet; it draws the rows when it is.
export function runDocumentEdit(change, names) {
  const before = selection.selectionSnapshot(gridRuntime);
  const countBefore = rows().length;
  const edit = createEdit(rows(), makeBlankRow);
  const documentChange = change(edit);
  if (!documentChange) return false;
  history.record(edit.steps, before, selection.selectionSnapshot(gridRuntime), documentChange);
  if (sheet) {
    redrawAfter(edit.steps, countBefore);
    paintSelection();
  }
  commit(names);
  return true;
}

function headerHeight() {
  return document.getElementById("sheet-head").offsetHeight;
}

// Focuses a drawn cell's control, wholly in view.
function moveFocusTo(control, highlightText) {
  if (sheet.revealRow(Number(control.dataset.row), headerHeight())) painter.paint(gridRuntime);
  if (document.activeElement !== control) {
    ownFocusMove = true;
    try {
      control.focus({ preventScroll: true });
    } finally {
      ownFocusMove = false;
    }
  }
  if (highlightText && isInput(control)) control.select();
  scrollCellIntoView(wrap, control.parentElement, rowNumberWidth + columnWidths[columns()[0]]);
}

// Moves the keyboard focus to a cell: the column wraps into the next or previous row, a row
// past the end adds blank rows ten at a time, and the cell's whole text is highlighted.
export function focusCell(row, col, extend = false) {
  editing = null;
  const target = selection.resolveMove(row, col, rows().length, columns().length);
  if (target.missingRows > 0) runEdit((edit) => edit.appendBlankRows(target.missingRows));
  sheet.revealRow(target.row, headerHeight());
  const control = sheet.control(target.row, target.col);
  if (!control) return;
  selection.selectCell(gridRuntime, target, extend);
  moveFocusTo(control, true);
  paintSelection();
}

export function focusActiveCell() {
  if (jobDocument().activePage !== "production") return;
  focusCell(gridRuntime.activeCell.row, gridRuntime.activeCell.col, false);
}

// Another job took this one's place (a new job, the sample job, an opened file; `replaced` is
// what job-swap.js kept of it): the selection goes back to the first cell, the changes of the
// rows before can no longer be undone, and one undo puts the replaced job back.
export function jobReplaced(replaced) {
  selection.resetGridRuntime(gridRuntime);
  history.clear();
  history.recordJob(replaced);
}

// "+ Rows".
export function addRows(count = 10) {
  runEdit((edit) => edit.appendBlankRows(count));
}

// Typing into a text cell: stored untrimmed at every keystroke, one undo step per cell.
function updateCell(target) {
  const { row, col, control } = target;
  const record = rows()[row];
  if (!record) return;
  const key = columns()[col];
  const before = cellText(record, key);
  record[key] = control.value;
  history.recordTyping(row, key, before, control.value, selection.selectionSnapshot(gridRuntime));
  commit("cells");
}

function applyTypePreset(row) {
  runEdit((edit) => ({ notice: edit.applyPreset(row, cellText(rows()[row], "type"), settings()) }));
}

function commitTypeAhead() {
  cancel(typeAhead.timer);
  const pending = typeAhead.pending;
  typeAhead = { until: 0, pending: null, timer: null };
  if (pending !== null && pending < rows().length) applyTypePreset(pending);
}

// A drop-down's new entry. A type the user picked applies its preset at once; one reached by
// typing letters waits until the typing stops, so passing entries never apply theirs.
function chooseEntry(target) {
  const { row, col, control } = target;
  if (!rows()[row]) return;
  const key = columns()[col];
  const typing = col === typeColumn() && performance.now() < typeAhead.until;
  runEdit((edit) => {
    edit.set(row, key, control.value);
    if (key !== "type" || typing) return {};
    return { notice: edit.applyPreset(row, control.value, settings()) };
  });
  if (typing) {
    typeAhead.pending = row;
    cancel(typeAhead.timer);
    typeAhead.timer = later(typeAheadPause, commitTypeAhead);
  }
}

// A block whose first line names the grid's columns is pasted by those names, below the
// start row, without the name line.
export function pasteText(text, start) {
  const block = parseBlock(text);
  const placed = pasteColumns(block, columns());
  runEdit((edit) => {
    if (!placed.header) {
      pasteBlock(edit, block, start, settings());
      return { notice: "Pasted from Excel." };
    }
    pasteBlock(edit, block.slice(1), start, settings(), placed.targets);
    return { notice: headerPasteNotice(placed, gridColumnLabels(settings())) };
  });
}

// Rows read from a file (`block`, value j of each line in column targets[j]) written as a
// paste writes them, in one undo step: in place of every row (`replace`), or below the last
// row that holds more than its material. A few blank rows follow for typing on.
export function importBlock(block, targets, replace) {
  let start = 0;
  runEdit((edit) => {
    if (replace) edit.removeRows(0, edit.rows.length);
    else start = edit.rows.findLastIndex(rowHasRealData) + 1;
    pasteBlock(edit, block, { row: start, col: 0 }, settings(), targets);
    edit.appendBlankRowsUntil(Math.max(start + block.length + 9, BLANK_ROW_COUNT - 1));
    selection.selectCell(gridRuntime, { row: start, col: 0 }, false);
  });
  return start;
}

// Ctrl+V in a cell: one value is the cell's own paste; a block fills the grid from the cell.
function pasteGrid(event, target) {
  const text = event.clipboardData?.getData("text/plain") ?? "";
  if (!isBlockText(text)) return;
  event.preventDefault();
  pasteText(text, { row: target.row, col: target.col });
}

export function pasteFromClipboard() {
  const start = { ...gridRuntime.activeCell };
  readClipboardText().then(
    (text) => pasteText(text, start),
    () => toast("Click the first cell and press Ctrl+V to paste from Excel."),
  );
}

function fallbackCopy(text) {
  const previous = document.activeElement;
  copyThroughHiddenField(text);
  if (previous && cellOf(previous)) moveFocusTo(previous, false);
  toast("Copied selected cells.");
}

export function copySelection() {
  const text = blockText(selectedMatrix(rows(), gridRuntime.selection, columns()));
  writeClipboardText(text).then(
    () => toast("Copied selected cells."),
    () => fallbackCopy(text),
  );
}

export function fillDown() {
  const rect = { ...gridRuntime.selection };
  if (selection.rectHeight(rect) === 1) {
    const answer = Number(window.prompt("How many rows below should be filled?", "5"));
    if (!(answer > 0)) return;
    if (answer > fillDownLimit) {
      toast(`Fill Down fills at most ${fillDownLimit} rows at a time.`);
      return;
    }
    rect.lastRow = rect.firstRow + Math.floor(answer);
  }
  runEdit((edit) => {
    fillDownRect(edit, rect, settings());
    gridRuntime.selection = rect;
    return { notice: "Filled down." };
  });
}

export function clearSelected() {
  runEdit((edit) => clearRect(edit, gridRuntime.selection, settings()));
}

function refocusActive() {
  if (!cellOf(document.activeElement) && document.activeElement !== wrap) return;
  sheet.revealRow(gridRuntime.activeCell.row, headerHeight());
  const control = sheet.control(gridRuntime.activeCell.row, gridRuntime.activeCell.col);
  if (control) moveFocusTo(control, false);
}

export function insertRows() {
  runEdit((edit) => {
    insertRowsAbove(edit, gridRuntime.selection, makeBlankRow);
    return { notice: "Rows inserted." };
  });
  refocusActive();
}

export function deleteRows() {
  const rect = { ...gridRuntime.selection };
  runEdit((edit) => {
    deleteRowsOf(edit, rect);
    const row = Math.min(rect.firstRow, edit.rows.length - 1);
    selection.collapseOnto(gridRuntime, { row, col: gridRuntime.activeCell.col });
    return { notice: "Rows deleted." };
  });
  refocusActive();
}

// Undoing or redoing a job replacement swaps whole jobs; the screen shown stays.
function swapJob(kept) {
  swapJobMembers(jobDocument(), kept);
  selection.resetGridRuntime(gridRuntime);
  commit(topics.filter((name) => name !== "page"));
  refocusActive();
}

function replay(step, emptyNotice) {
  commitTypeAhead();
  const countBefore = rows().length;
  const result = step(rows());
  if (!result) {
    toast(emptyNotice);
    return;
  }
  if (result.job) {
    swapJob(result.job);
    return;
  }
  redrawAfter(result.steps, countBefore);
  selection.restoreSelection(gridRuntime, result.selection, rows().length);
  paintSelection();
  refocusActive();
  if (result.document) {
    // A material deleted or restored: the lists, the job screen and every row's list change.
    result.document.put(jobDocument(), result.document.state);
    commit(["settings", "job", "rows"]);
    return;
  }
  commitSteps(result.steps);
}

export function undo() {
  replay((list) => history.undo(list), "Nothing to undo.");
}

export function redo() {
  replay((list) => history.redo(list), "Nothing to redo.");
}

// Fill by dragging the handle.
function startFillDrag(event) {
  event.preventDefault();
  event.stopPropagation();
  gridRuntime.fillDrag = { source: { ...gridRuntime.selection }, targetRow: 0 };
  gridRuntime.fillDrag.targetRow = gridRuntime.fillDrag.source.lastRow;
  document.body.classList.add("grid-no-select");
  toast("Drag down to fill selected cells.");
}

function moveFillDrag(target) {
  if (!target) return;
  const drag = gridRuntime.fillDrag;
  const { source } = drag;
  drag.targetRow = Math.max(target.row, source.lastRow);
  painter.setFillPreview(
    drag.targetRow > source.lastRow
      ? { ...source, firstRow: source.lastRow + 1, lastRow: drag.targetRow }
      : null,
  );
  painter.paint(gridRuntime);
}

function endFillDrag() {
  const { source, targetRow } = gridRuntime.fillDrag;
  gridRuntime.fillDrag = null;
  painter.setFillPreview(null);
  painter.paint(gridRuntime);
  if (targetRow <= source.lastRow) return;
  runEdit((edit) => {
    dragFillRect(edit, source, targetRow, settings());
    selection.setSelectionRange(
      gridRuntime,
      { row: source.firstRow, col: source.firstCol },
      { row: targetRow, col: source.lastCol },
    );
    return { notice: "Drag-filled selected cells." };
  });
}

function showContext(event, target) {
  gridRuntime.enterAnchorColumn = target.col;
  selection.collapseOnto(gridRuntime, target);
  moveFocusTo(target.control, false);
  paintSelection();
  menu.open(event.clientX, event.clientY);
}

// Keys pressed while the focused line had scrolled out of the grid (the grid itself holds the
// focus then) go to the active cell, brought back into view.
function onGridKeyDown(event) {
  if (event.target !== wrap || event.isComposing) return;
  if (["Shift", "Control", "Alt", "Meta"].includes(event.key)) return;
  refocusActive();
  if (cellOf(document.activeElement)) onKeyDown(event, document.activeElement);
}

// A cell holds data for Ctrl+Arrow when its row has real data and the cell is not blank.
function filled(row, col) {
  const record = rows()[row];
  return (
    Boolean(record) && rowHasRealData(record) && cellText(record, columns()[col]).trim() !== ""
  );
}

// F2 puts the caret at the end of the cell's text; Escape ends the edit with the whole text
// highlighted again, as after a move.
function setEditing(target, control) {
  editing = target ? { row: target.row, col: target.col } : null;
  if (editing) control.setSelectionRange(control.value.length, control.value.length);
  else control.select();
}

function onKeyDown(event, element = event.target) {
  const target = cellOf(element);
  if (!target || event.isComposing) return;
  const { control } = target;
  const dropDown = !isInput(control);
  if (dropDown && target.col === typeColumn() && event.key.length === 1 && !event.ctrlKey) {
    typeAhead.until = performance.now() + typeAheadPause;
  }
  const action = gridKeyAction(event, {
    dropDown,
    caretStart: dropDown ? null : control.selectionStart,
    caretEnd: dropDown ? null : control.selectionEnd,
    textLength: control.value.length,
    editing: editing !== null && editing.row === target.row && editing.col === target.col,
    pageRows: sheet.pageRows(headerHeight()),
  });
  if (!action) return;
  event.preventDefault();
  if (action.kind === "move") {
    const { row, col } = gridRuntime.activeCell;
    const targetCol = action.toEnterColumn ? gridRuntime.enterAnchorColumn : col + action.colStep;
    focusCell(row + action.rowStep, targetCol, action.extend);
    return;
  }
  if (action.kind === "jump") {
    const cell = jumpTarget(
      action,
      gridRuntime.activeCell,
      rows().length,
      columns().length,
      filled,
    );
    focusCell(cell.row, cell.col, action.extend);
    return;
  }
  if (action.kind === "edit" || action.kind === "stopEditing") {
    setEditing(action.kind === "edit" ? target : null, control);
    return;
  }
  const commands = {
    copy: copySelection,
    fillDown,
    clear: clearSelected,
    undo,
    redo,
    insertRows,
    deleteRows,
  };
  commands[action.kind]();
}

function onMouseDown(event) {
  if (event.button !== 0) return;
  if (event.target === painter.handle) {
    startFillDrag(event);
    return;
  }
  const target = cellOf(event.target);
  if (!target) return;
  if (event.shiftKey) {
    // A press with Shift neither drags nor moves the anchor; its click extends.
    event.preventDefault();
    return;
  }
  gridRuntime.enterAnchorColumn = target.col;
  selection.collapseOnto(gridRuntime, target);
  gridRuntime.mouseSelecting = true;
  document.body.classList.add("grid-no-select");
  const { control } = target;
  if (document.activeElement !== control) {
    if (isInput(control)) {
      // The first click selects the cell with its whole text, as a move does, instead of
      // dropping the caret mid-text; a second click places the caret.
      event.preventDefault();
      moveFocusTo(control, true);
    } else {
      pressFocus = true;
    }
  }
  paintSelection();
}

function onMouseOver(event) {
  if (gridRuntime.fillDrag) {
    moveFillDrag(cellOf(event.target));
    return;
  }
  if (!gridRuntime.mouseSelecting) return;
  const target = cellOf(event.target);
  if (!target) return;
  const { activeCell } = gridRuntime;
  if (target.row === activeCell.row && target.col === activeCell.col) return;
  selection.extendTo(gridRuntime, target);
  paintSelection();
}

function onMouseUp() {
  pressFocus = false;
  document.body.classList.remove("grid-no-select");
  if (gridRuntime.fillDrag) {
    gridRuntime.suppressGridClick = true;
    endFillDrag();
    return;
  }
  if (!gridRuntime.mouseSelecting) return;
  gridRuntime.mouseSelecting = false;
  if (selection.isSingleCell(gridRuntime.selection)) return;
  gridRuntime.suppressGridClick = true;
  const { row, col } = gridRuntime.activeCell;
  moveFocusTo(sheet.control(row, col), false);
}

function onAnyClick(event) {
  if (!gridRuntime.suppressGridClick) return;
  gridRuntime.suppressGridClick = false;
  ignoredClick = event;
}

function onClick(event) {
  if (event === ignoredClick || event.target === painter.handle) return;
  const target = cellOf(event.target);
  if (!target) return;
  gridRuntime.enterAnchorColumn = target.col;
  if (event.shiftKey) {
    selection.extendTo(gridRuntime, target);
    moveFocusTo(target.control, false);
  } else {
    selection.collapseOnto(gridRuntime, target);
  }
  paintSelection();
}

function onFocusIn(event) {
  const target = cellOf(event.target);
  if (!target) return;
  history.seal();
  if (ownFocusMove || pressFocus) return;
  // The focus came from outside the grid's own moves (Tab from another control).
  selection.collapseOnto(gridRuntime, target);
  paintSelection();
  moveFocusTo(target.control, false);
}

function onFocusOut(event) {
  const target = cellOf(event.target);
  if (target && editing && editing.row === target.row && editing.col === target.col) {
    editing = null;
  }
  if (target && target.col === typeColumn() && typeAhead.pending !== null) commitTypeAhead();
}

function onContextMenu(event) {
  event.preventDefault();
  const target = cellOf(event.target);
  if (target) showContext(event, target);
}

// `generatePackage` comes from the page's start: the package screen needs the grid, so the grid
// cannot import it.
export function initGrid({ generatePackage }) {
  wrap = document.getElementById("sheet-wrap");
  wrap.tabIndex = -1;
  const body = document.getElementById("sheet-body");
  sheet = createSheetRows({
    wrap,
    onFocusLost: () => wrap.focus({ preventScroll: true }),
    table: document.getElementById("sheet"),
    head: document.getElementById("sheet-head"),
    body,
    settings,
  });
  painter = createSelectionPaint(sheet);
  menu = createContextMenu([
    ["Copy", copySelection],
    ["Paste", pasteFromClipboard],
    ["Fill Down", fillDown],
    ["Clear Selected", clearSelected],
    ["Generate Package", generatePackage],
    ["Undo", undo],
    ["Redo", redo],
    ["Insert Rows", insertRows],
    ["Delete Rows", deleteRows],
  ]);
  body.addEventListener("input", (event) => {
    const target = cellOf(event.target);
    if (target && isInput(target.control)) {
      updateCell(target);
      sheet.markRow(target.row);
    }
  });
  body.addEventListener("change", (event) => {
    const target = cellOf(event.target);
    if (target && !isInput(target.control)) chooseEntry(target);
  });
  body.addEventListener("paste", (event) => {
    const target = cellOf(event.target);
    if (target) pasteGrid(event, target);
  });
  body.addEventListener("keydown", onKeyDown);
  body.addEventListener("mousedown", onMouseDown);
  body.addEventListener("mouseover", onMouseOver);
  // A press on highlighted text would otherwise drag the text into another cell instead of
  // selecting a range.
  body.addEventListener("dragstart", (event) => event.preventDefault());
  body.addEventListener("click", onClick);
  body.addEventListener("focusin", onFocusIn);
  body.addEventListener("focusout", onFocusOut);
  wrap.addEventListener("contextmenu", onContextMenu);
  wrap.addEventListener("keydown", onGridKeyDown);
  // Scrolling or a taller window brings other rows into view.
  const redrawWindow = () => {
    if (sheet.scrolled()) painter.paint(gridRuntime);
  };
  wrap.addEventListener("scroll", redrawWindow, { passive: true });
  window.addEventListener("resize", redrawWindow);
  document.addEventListener("mouseup", onMouseUp);
  document.addEventListener("click", onAnyClick, true);
  // A drag released outside the page is followed by no click; the next press starts afresh
  // instead of losing its click.
  document.addEventListener("mousedown", () => (gridRuntime.suppressGridClick = false), true);
  document.getElementById("grid-add-rows").addEventListener("click", () => addRows());
  document.getElementById("grid-copy").addEventListener("click", copySelection);
  document.getElementById("grid-clear").addEventListener("click", clearSelected);
  document
    .getElementById("grid-paste-help")
    .addEventListener("click", () =>
      toast("Copy rows from Excel, click the first cell in Kerfwise, then press Ctrl+V."),
    );
  onChange(["rows", "settings"], renderSheet);
  // Each time the production screen is shown, its active cell takes the focus.
  onChange("page", () => later(50, focusActiveCell));
}
