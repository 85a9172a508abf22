// What the Part Library screen holds only while the page runs: the generated-file records of
// the last successful build, each with the copies it placed. Empty at page start; never
// persisted.
export const partImportRuntime = { generated: [] };

export function setPartGenerated(records) {
  partImportRuntime.generated = Array.isArray(records) ? records : [];
}

export function emptyPartGenerated() {
  partImportRuntime.generated = [];
}
