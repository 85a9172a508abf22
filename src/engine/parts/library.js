// The Part Library list: part numbers and their duplicates, the parts made from stored
// drawings, editing and removing them, and the counters and badges the screen shows.
import { materialChoices } from "../material-choices.js";
import { textOf } from "../values.js";

export function libraryOf(state) {
  return Array.isArray(state.partLibrary) ? state.partLibrary : [];
}

export function normalizePartNumber(value) {
  return textOf(value).trim().toUpperCase();
}

// The non-empty normalized part numbers that more than one library part carries.
export function libraryDuplicatePartNumbers(state) {
  const seen = new Set();
  const duplicates = new Set();
  for (const part of libraryOf(state)) {
    const number = normalizePartNumber(part?.partNumber);
    if (number === "") continue;
    if (seen.has(number)) duplicates.add(number);
    seen.add(number);
  }
  return duplicates;
}

// The choices of a Material cell: the materials in order, a selected name that is not among
// them first.
export function libraryMaterialOptions(state, selected) {
  const chosen = textOf(selected);
  return materialChoices(state.settings, chosen).map((name) => ({
    name,
    selected: name === chosen,
  }));
}

// The badge of a library part in the Status column.
export function partStatusBadge(part, duplicates) {
  if (duplicates.has(normalizePartNumber(part?.partNumber))) {
    return { text: "Duplicate #", tone: "red", tooltip: "Duplicate part number" };
  }
  if (part?.supported === true) return { text: "Ready", tone: "green", tooltip: "" };
  const warnings = Array.isArray(part?.warnings) ? part.warnings.join(" ") : "";
  return { text: "Needs attention", tone: "amber", tooltip: warnings };
}

// "Library Parts", "Ready" (supported and not a duplicate) and "Needs Attention".
export function libraryCounters(state) {
  const parts = libraryOf(state);
  const duplicates = libraryDuplicatePartNumbers(state);
  const ready = parts.filter(
    (part) => part?.supported === true && !duplicates.has(normalizePartNumber(part.partNumber)),
  ).length;
  return { libraryParts: parts.length, ready, needsAttention: parts.length - ready };
}

function listOrEmpty(value) {
  return Array.isArray(value) ? value : [];
}

// A library part made from a stored-part record returned by the native store.
export function libraryPartFromStored(record, settings) {
  return {
    libraryKey: record?.libraryKey,
    fileName: record?.fileName,
    partNumber: record?.partNumber,
    description: "",
    material: settings?.defaultMaterial,
    width: record?.width,
    height: record?.height,
    entityCount: record?.entityCount,
    entityTypes: listOrEmpty(record?.entityTypes),
    warnings: listOrEmpty(record?.warnings),
    supported: record?.supported === true,
    units: textOf(record?.units),
  };
}

function refusedNotice(addedCount, refused) {
  const reasons = refused.map((record) => textOf(record?.refused)).join(" ");
  return `Added ${addedCount} DXF part(s); ${refused.length} could not be added. ${reasons}`;
}

// Adds stored-part records to the library. A record whose part number matches an existing
// part (in any letter case) replaces it in place, keeping its description and material; the
// replaced part's stored copy is listed in `keysToDelete` when its key differs. A blank part
// number matches nothing, so one blank-numbered drawing never replaces another.
export function mergeStoredParts(state, records) {
  if (!Array.isArray(state.partLibrary)) state.partLibrary = [];
  const library = state.partLibrary;
  const all = listOrEmpty(records);
  // A file refused on its own (preparing drawings) comes back in its place with the reason.
  const refused = all.filter((record) => record?.refused !== undefined);
  const list = all.filter((record) => record?.refused === undefined);
  const keysToDelete = [];
  for (const record of list) {
    const part = libraryPartFromStored(record, state.settings);
    const number = normalizePartNumber(part.partNumber);
    const index =
      number === ""
        ? -1
        : library.findIndex((old) => normalizePartNumber(old?.partNumber) === number);
    if (index < 0) {
      library.push(part);
      continue;
    }
    const old = library[index];
    part.description = textOf(old.description);
    part.material = textOf(old.material) || part.material;
    const oldKey = textOf(old.libraryKey);
    if (oldKey !== "" && oldKey !== textOf(part.libraryKey)) keysToDelete.push(oldKey);
    library[index] = part;
  }
  const needAttention = list.filter((record) => record?.supported !== true).length;
  const added =
    needAttention > 0
      ? `Added ${list.length} DXF part(s); ${needAttention} need attention.`
      : `Added ${list.length} DXF part(s) to the Part Library.`;
  const notice = refused.length > 0 ? refusedNotice(list.length, refused) : added;
  return { added: list.length, needAttention, keysToDelete, notice, refused: refused.length };
}

// Sets one field of a library part to the trimmed value. Returns false when there is none.
export function updateLibraryPart(state, index, field, value) {
  const part = libraryOf(state)[index];
  if (!part) return false;
  part[field] = textOf(value).trim();
  return true;
}

export function removePartQuestion(part) {
  return `Remove ${textOf(part?.partNumber)} from the Kerfwise Part Library?`;
}
