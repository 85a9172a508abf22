// Ctrl+S, Ctrl+O and Ctrl+N run Save Job, Open Job File and New Job from anywhere in the
// window. A plain browser may keep some of these keys (Ctrl+N opens its own window). Ctrl+Z
// and Ctrl+Y undo and redo outside text fields as in the grid, so a replaced job comes back
// from whatever screen the replacement showed.
import { nativeDialogOpen } from "../adapters/bridge.js";
import { undoKeyAction } from "../engine/grid/keys.js";
import { shortcutLabel } from "../engine/shortcuts.js";

// Text fields keep their own undo; the grid's cells take the keys before the page sees them.
function takesOwnUndo(target) {
  return Boolean(target?.closest?.("input, textarea, [contenteditable]"));
}

function undoOutsideFields(event, commands) {
  if (event.defaultPrevented || takesOwnUndo(event.target)) return;
  const action = undoKeyAction(event);
  if (!action) return;
  event.preventDefault();
  if (!nativeDialogOpen()) commands[action.kind]();
}

// The job operations and the grid's undo and redo are handed in at start-up.
export function initShortcuts({ saveJobFile, importJobClick, newJob, undo, redo }) {
  const actions = {
    "Save Job": saveJobFile,
    "Open Job File": importJobClick,
    "New Job": newJob,
  };
  document.addEventListener("keydown", (event) => {
    const label = shortcutLabel(event);
    if (!label) return;
    event.preventDefault();
    // While a native dialog holds the bridge the window is not the user's to command; keys
    // that still reach the page are dropped rather than queued behind the dialog.
    if (nativeDialogOpen()) return;
    actions[label]();
  });
  document.addEventListener("keydown", (event) => undoOutsideFields(event, { undo, redo }));
}
