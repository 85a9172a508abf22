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

// Where the clipboard offers no writing: the text goes into a hidden text field, which is
// selected and copied with the web view's copy command, then removed. The field takes the
// focus for that moment; the caller gives it back.
export function copyThroughHiddenField(text) {
  const field = document.createElement("textarea");
  field.className = "copy-field";
  field.value = text;
  field.setAttribute("readonly", "");
  document.body.append(field);
  field.select();
  try {
    document.execCommand("copy");
  } catch (error) {
    console.warn("The copy command failed.", error);
  }
  field.remove();
}
