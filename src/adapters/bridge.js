// The desktop window places `window.kerfwiseBridge` into the page before any script runs.
// Its absence means the page runs outside the desktop app (a plain browser). The loopback
// host (the program whose window is the browser) marks its bridge `printing: "markup"`: it
// cannot see the page, so the page sends it what it prints; its window also has the browser's
// own print dialog.

// Commands that show a native dialog and hold the bridge until the user closes it.
const dialogCommands = new Set([
  "pick_output_folder",
  "pick_production_list_file",
  "pick_spreadsheet_file",
  "pick_and_store_part_files",
]);
let dialogsOpen = 0;

export function bridgeAvailable() {
  return typeof globalThis.kerfwiseBridge?.invoke === "function";
}

// True when the host itself prints a shown page to a PDF (both hosts).
export function hostPrintsPages() {
  return bridgeAvailable() && globalThis.kerfwiseBridge.printing !== "browser";
}

// True when the host prints the markup the page sends it rather than the page it shows (the
// loopback host); there the browser's own print dialog is offered beside it.
export function hostPrintsMarkup() {
  return bridgeAvailable() && globalThis.kerfwiseBridge.printing === "markup";
}

// True while a command with a native dialog has not answered.
export function nativeDialogOpen() {
  return dialogsOpen > 0;
}

// Sends one named command; resolves with its JSON result, rejects with its error text.
export function invoke(name, args = {}) {
  if (!bridgeAvailable()) {
    return Promise.reject("The desktop bridge is not available.");
  }
  if (!dialogCommands.has(name)) return globalThis.kerfwiseBridge.invoke(name, args);
  dialogsOpen += 1;
  const answer = new Promise((resolve) => resolve(globalThis.kerfwiseBridge.invoke(name, args)));
  return answer.finally(() => {
    dialogsOpen -= 1;
  });
}
