// What a key pressed in a grid cell does. The answer names the action only; the view carries
// it out. `cell` tells whether the control is a drop-down and where its text cursor stands.

function move(rowStep, colStep, extend, toEnterColumn = false) {
  return { kind: "move", rowStep, colStep, extend, toEnterColumn };
}

function shortcut(event, key) {
  const command = event.ctrlKey || event.metaKey;
  return command && !event.altKey && event.key.toLowerCase() === key;
}

// Keyboard shortcuts for whole rows: Ctrl+Shift+"+" (or the keypad's "+") inserts rows
// above the selection, Ctrl+"-" deletes the selected rows.
function rowShortcut(event) {
  const command = event.ctrlKey || event.metaKey;
  if (!command || event.altKey) return null;
  if (event.key === "+" || (event.key === "=" && event.shiftKey)) return { kind: "insertRows" };
  if (event.key === "-" && !event.shiftKey) return { kind: "deleteRows" };
  return null;
}

// Ctrl+Z undoes; Ctrl+Shift+Z and Ctrl+Y redo. The grid takes them in its cells, the page
// anywhere outside a text field.
export function undoKeyAction(event) {
  if (shortcut(event, "z")) return { kind: event.shiftKey ? "redo" : "undo" };
  if (shortcut(event, "y") && !event.shiftKey) return { kind: "redo" };
  return null;
}

// Ctrl+Home and Ctrl+End go to the first and last row, Ctrl+Arrow to the edge of the data,
// Page Up and Page Down a screen of rows; with Shift each extends the selection. The cell the
// jump lands on is worked out by `jumpTarget`.
function jump(to, rowStep, colStep, extend) {
  return { kind: "jump", to, rowStep, colStep, extend };
}

const arrowSteps = {
  ArrowDown: [1, 0],
  ArrowUp: [-1, 0],
  ArrowRight: [0, 1],
  ArrowLeft: [0, -1],
};

function commandJump(event) {
  const command = event.ctrlKey || event.metaKey;
  if (!command || event.altKey) return null;
  const extend = event.shiftKey;
  if (event.key === "Home") return jump("first", 0, 0, extend);
  if (event.key === "End") return jump("last", 0, 0, extend);
  const steps = arrowSteps[event.key];
  return steps ? jump("edge", steps[0], steps[1], extend) : null;
}

// Keys a cell being edited (after F2) keeps for its own text: the caret moves within it, and
// Delete and Ctrl+C act on its text, until Enter, Tab or Escape.
function keptWhileEditing(event) {
  const { key } = event;
  if (key in arrowSteps || ["Home", "End", "Delete"].includes(key)) return true;
  return (event.ctrlKey || event.metaKey) && key.toLowerCase() === "c";
}

// `cell`: { dropDown, caretStart, caretEnd, textLength, editing, pageRows }. A text whose
// whole length is highlighted (as a move into the cell leaves it) counts as standing at both
// edges for Shift+Arrow, so the selection grows as in a spreadsheet.
export function gridKeyAction(event, cell) {
  const { key, shiftKey } = event;
  const plain = !event.ctrlKey && !event.metaKey && !event.altKey;
  if (cell.editing) {
    if (plain && key === "Escape") return { kind: "stopEditing" };
    if (keptWhileEditing(event)) return null;
  }
  const wholeText = !cell.dropDown && cell.caretStart === 0 && cell.caretEnd === cell.textLength;
  const atEnd = cell.dropDown || cell.caretStart === cell.textLength || (shiftKey && wholeText);
  const atStart = cell.dropDown || cell.caretStart === 0;
  if (plain) {
    if (key === "Tab") return move(0, shiftKey ? -1 : 1, false);
    if (key === "Enter") return move(shiftKey ? -1 : 1, 0, false, true);
    if (key === "ArrowDown") return move(1, 0, shiftKey);
    if (key === "ArrowUp") return move(-1, 0, shiftKey);
    if (key === "ArrowRight" && atEnd) return move(0, 1, shiftKey);
    if (key === "ArrowLeft" && atStart) return move(0, -1, shiftKey);
    if (key === "PageDown") return jump("page", cell.pageRows, 0, shiftKey);
    if (key === "PageUp") return jump("page", -cell.pageRows, 0, shiftKey);
    if (key === "Delete") return { kind: "clear" };
    if (key === "F2" && !shiftKey && !cell.dropDown && !cell.editing) return { kind: "edit" };
    return null;
  }
  const jumped = commandJump(event);
  if (jumped) return jumped;
  if (shortcut(event, "c") && !shiftKey) return { kind: "copy" };
  if (shortcut(event, "d") && !shiftKey) return { kind: "fillDown" };
  return undoKeyAction(event) ?? rowShortcut(event);
}

// The edge of the data from `index` in the direction `step` along a line of `count` cells,
// as a spreadsheet finds it: from a filled cell whose neighbour is filled, the last filled
// cell of that run; otherwise the next filled cell; with none, the end of the line.
function dataEdge(index, step, count, filled) {
  const inside = (i) => i >= 0 && i < count;
  let i = index;
  if (!inside(i + step)) return i;
  if (filled(i) && filled(i + step)) {
    while (inside(i + step) && filled(i + step)) i += step;
    return i;
  }
  i += step;
  while (inside(i + step) && !filled(i)) i += step;
  return i;
}

// The cell a jump from `active` lands on in a grid of `rowCount` rows and `colCount` columns;
// `filled(row, col)` tells whether a cell holds data. Jumps stay inside the grid: they never
// add rows.
export function jumpTarget(action, active, rowCount, colCount, filled) {
  const lastRow = Math.max(0, rowCount - 1);
  const { row, col } = active;
  if (action.to === "first") return { row: 0, col };
  if (action.to === "last") return { row: lastRow, col };
  if (action.to === "page") {
    return { row: Math.max(0, Math.min(lastRow, row + action.rowStep)), col };
  }
  if (action.rowStep !== 0) {
    return { row: dataEdge(row, action.rowStep, rowCount, (r) => filled(r, col)), col };
  }
  return { row, col: dataEdge(col, action.colStep, colCount, (c) => filled(row, c)) };
}
