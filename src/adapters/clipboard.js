// The system clipboard through the web view. Both calls reject when the web view refuses.

export function readClipboardText() {
  if (!navigator.clipboard || !navigator.clipboard.readText) {
    return Promise.reject(new Error("The clipboard cannot be read here."));
  }
  return navigator.clipboard.readText();
}

export function writeClipboardText(text) {
  if (!navigator.clipboard || !navigator.clipboard.writeText) {
    return Promise.reject(new Error("The clipboard cannot be written here."));
  }
  return navigator.clipboard.writeText(text);
}
