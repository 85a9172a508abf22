// What the Part Library screen holds only while the page runs: the generated-file records of
// the last successful build. Empty at page start; never persisted.
// `copies`: per material, the library row and entity count of each copy the build placed.
export const partImportRuntime = { generated: [], copies: {} };

export function setPartGenerated(records, copies = {}) {
  partImportRuntime.generated = Array.isArray(records) ? records : [];
  partImportRuntime.copies = copies;
}

export function emptyPartGenerated() {
  partImportRuntime.generated = [];
  partImportRuntime.copies = {};
}
