// Where delivered files went: the folder that holds a saved file, and the one notice that sums
// up several files saved by one action.

// The saved path without its last component; the host answers native paths, so both
// separators count.
export function containingFolder(path) {
  const text = path === undefined || path === null ? "" : String(path);
  const cut = Math.max(text.lastIndexOf("/"), text.lastIndexOf("\\"));
  if (cut < 0) return "";
  return cut === 0 ? text.slice(0, 1) : text.slice(0, cut);
}

// One notice for the files one action saved into the output folder tree; null when there is
// nothing to sum up (no file, or one file whose own notice already said it).
export function savedFilesNotice(savedPaths) {
  if (savedPaths.length < 2) return null;
  const folders = new Set(savedPaths.map(containingFolder));
  if (folders.size === 1) return `Saved ${savedPaths.length} files to ${[...folders][0]}`;
  return `Saved ${savedPaths.length} files to the output folder`;
}
