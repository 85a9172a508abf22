// The grid's selection model: the active cell, the anchor a range grows from, the ordered
// rectangle between them and the column Enter returns to. Runtime only; never persisted.

export const firstInputColumn = 0;

export function rectBetween(a, b) {
  return {
    firstRow: Math.min(a.row, b.row),
    lastRow: Math.max(a.row, b.row),
    firstCol: Math.min(a.col, b.col),
    lastCol: Math.max(a.col, b.col),
  };
}

export function createGridRuntime() {
  const origin = { row: 0, col: firstInputColumn };
  return {
    activeCell: { ...origin },
    anchorCell: { ...origin },
    selection: rectBetween(origin, origin),
    enterAnchorColumn: firstInputColumn,
    fillDrag: null,
    mouseSelecting: false,
    suppressGridClick: false,
    // False until the user (or a move) selects a cell; the selection text says so.
    cellChosen: false,
  };
}

// Back to the first row and column, as a new or opened job starts.
export function resetGridRuntime(runtime) {
  Object.assign(runtime, createGridRuntime());
}

// The cell becomes anchor, active cell and the whole selection.
export function collapseOnto(runtime, cell) {
  runtime.activeCell = { row: cell.row, col: cell.col };
  runtime.anchorCell = { row: cell.row, col: cell.col };
  runtime.selection = rectBetween(cell, cell);
  runtime.cellChosen = true;
}

// The cell becomes active; the selection spans from the unchanged anchor to it.
export function extendTo(runtime, cell) {
  runtime.activeCell = { row: cell.row, col: cell.col };
  runtime.selection = rectBetween(runtime.anchorCell, cell);
  runtime.cellChosen = true;
}

export function selectCell(runtime, cell, extend) {
  if (extend) extendTo(runtime, cell);
  else collapseOnto(runtime, cell);
}

// The rectangle between two cells; the second becomes active.
export function setSelectionRange(runtime, from, to) {
  runtime.anchorCell = { row: from.row, col: from.col };
  extendTo(runtime, to);
}

export function rectHeight(rect) {
  return rect.lastRow - rect.firstRow + 1;
}

export function rectWidth(rect) {
  return rect.lastCol - rect.firstCol + 1;
}

export function isSingleCell(rect) {
  return rectHeight(rect) === 1 && rectWidth(rect) === 1;
}

export function rectContains(rect, row, col) {
  return row >= rect.firstRow && row <= rect.lastRow && col >= rect.firstCol && col <= rect.lastCol;
}

export function selectionText(runtime, labels) {
  if (!runtime.cellChosen) return "Click a cell to begin.";
  const { selection } = runtime;
  if (isSingleCell(selection)) return `Selected ${labels[runtime.activeCell.col]}`;
  return `Selected ${rectHeight(selection)} rows x ${rectWidth(selection)} columns`;
}

// Where a move to (row, col) lands: the column wraps into the rows above or below, a row past
// the end asks for blank rows ten at a time, and the result is clamped to the grid.
export function resolveMove(row, col, rowCount, colCount) {
  let targetRow = row;
  let targetCol = col;
  while (targetCol >= colCount) {
    targetCol -= colCount;
    targetRow += 1;
  }
  while (targetCol < 0) {
    targetCol += colCount;
    targetRow -= 1;
  }
  const missingRows = targetRow >= rowCount ? Math.ceil((targetRow - rowCount + 1) / 10) * 10 : 0;
  const lastRow = rowCount + missingRows - 1;
  return {
    row: Math.max(0, Math.min(targetRow, lastRow)),
    col: Math.max(0, Math.min(targetCol, colCount - 1)),
    missingRows,
  };
}

// A copy of the selection state, for undo to put back.
export function selectionSnapshot(runtime) {
  return {
    activeCell: { ...runtime.activeCell },
    anchorCell: { ...runtime.anchorCell },
    selection: { ...runtime.selection },
  };
}

// Puts a snapshot back, clamped to the rows that exist now.
export function restoreSelection(runtime, snapshot, rowCount) {
  const clampRow = (row) => Math.max(0, Math.min(row, rowCount - 1));
  const clampCell = (cell) => ({ row: clampRow(cell.row), col: cell.col });
  runtime.activeCell = clampCell(snapshot.activeCell);
  runtime.anchorCell = clampCell(snapshot.anchorCell);
  runtime.selection = {
    ...snapshot.selection,
    firstRow: clampRow(snapshot.selection.firstRow),
    lastRow: clampRow(snapshot.selection.lastRow),
  };
  runtime.cellChosen = true;
}
