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

export function gridKeyAction(event, cell) {
  const { key, shiftKey } = event;
  const plain = !event.ctrlKey && !event.metaKey && !event.altKey;
  const atEnd = cell.dropDown || cell.caretStart === cell.textLength;
  const atStart = cell.dropDown || cell.caretStart === 0;
  if (plain) {
    if (key === "Tab") return move(0, shiftKey ? -1 : 1, false);
    if (key === "Enter") return move(shiftKey ? -1 : 1, 0, false, true);
    if (key === "ArrowDown") return move(1, 0, shiftKey);
    if (key === "ArrowUp") return move(-1, 0, shiftKey);
    if (key === "ArrowRight" && atEnd) return move(0, 1, shiftKey);
    if (key === "ArrowLeft" && atStart) return move(0, -1, shiftKey);
    if (key === "Delete") return { kind: "clear" };
    return null;
  }
  if (shortcut(event, "c") && !shiftKey) return { kind: "copy" };
  if (shortcut(event, "d") && !shiftKey) return { kind: "fillDown" };
  return undoKeyAction(event) ?? rowShortcut(event);
}
