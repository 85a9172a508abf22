// Ctrl+S, Ctrl+O and Ctrl+N run Save Job, Open Job File and New Job from anywhere in the
// window. A plain browser may keep some of these keys (Ctrl+N opens its own window).
import { nativeDialogOpen } from "../adapters/bridge.js";
import { shortcutLabel } from "../engine/shortcuts.js";

// The job operations are handed in at start-up.
export function initShortcuts({ saveJobFile, importJobClick, newJob }) {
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
}
