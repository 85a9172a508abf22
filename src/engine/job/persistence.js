// Keeping the job document between runs: restoring it from the local store and writing it
// back whole.
import { defaultQuotes } from "../messages.js";
import {
  freshDocument,
  defaultJobHeader,
  defaultMaterials,
  defaults,
  emptyPackage,
  storedSettingsDefaults,
} from "./defaults.js";
import { systemClock } from "./clock.js";
import { isPlainObject, overlay, settleShapes } from "./document-shape.js";
import { jobUnits } from "../units.js";

export const STORAGE_KEY = "kerfwise-v07";
// How many times the document was written, beside it: the durable copy carries the same count,
// and at start the newer of the two is taken.
export const SEQUENCE_KEY = "kerfwise-v07-sequence";

// The document restored from a stored record (already parsed).
export function restoreDocument(stored) {
  const doc = overlay(defaults(), stored);
  const storedSettings = isPlainObject(stored.settings) ? stored.settings : {};
  // A metric document's missing settings take the metric defaults.
  const units = jobUnits(storedSettings);
  const settings = overlay(storedSettingsDefaults(storedSettings), storedSettings);
  if (!Array.isArray(settings.materials)) settings.materials = defaultMaterials(units);
  if (!Array.isArray(settings.quotes)) settings.quotes = defaultQuotes();
  doc.settings = settings;
  doc.job = overlay(defaultJobHeader(units), isPlainObject(stored.job) ? stored.job : {});
  if (!Array.isArray(stored.rows)) doc.rows = [];
  return settleShapes(doc);
}

// The job document from the local store, or a fresh one when there is none to restore.
export function loadState(storage, clock = systemClock) {
  let stored;
  try {
    const text = storage.getItem(STORAGE_KEY);
    if (text === null || text === undefined) return freshDocument(clock);
    stored = JSON.parse(text);
  } catch {
    return freshDocument(clock);
  }
  if (!isPlainObject(stored)) return freshDocument(clock);
  return restoreDocument(stored);
}

// Writes the whole document as compact JSON. Returns false when the store refused the write
// (for example when it is full), so the caller can tell the user; nothing is thrown.
export function persist(state, storage) {
  return tryWrite(storage, STORAGE_KEY, JSON.stringify(state));
}

// The sequence number kept beside the document in the local store; 0 when there is none.
export function storedSequence(storage) {
  let text = null;
  try {
    text = storage.getItem(SEQUENCE_KEY);
  } catch {
    return 0;
  }
  const number = Number(text);
  return text !== null && Number.isSafeInteger(number) && number > 0 ? number : 0;
}

function tryWrite(storage, key, text) {
  try {
    storage.setItem(key, text);
    return true;
  } catch {
    return false;
  }
}

// Writes the document and its sequence number. When the store refuses the document (full),
// writes it again without the generated package's texts, which Build CNC Files makes again.
// Answers { kept: "whole" | "without package" | "nothing", text } with `text` the whole
// document as written to the durable copy. The sequence is written only with a document, so
// a refused write never makes the older document in the store look newer.
export function keepInStore(state, storage, sequence) {
  const text = JSON.stringify(state);
  let kept = "nothing";
  if (tryWrite(storage, STORAGE_KEY, text)) kept = "whole";
  else if (
    tryWrite(storage, STORAGE_KEY, JSON.stringify({ ...state, generated: emptyPackage() }))
  ) {
    kept = "without package";
  }
  if (kept !== "nothing") tryWrite(storage, SEQUENCE_KEY, String(sequence));
  return { kept, text };
}

// The durable copy: the document's JSON text and its sequence number in one record.
export function snapshotText(documentText, sequence) {
  return `{"sequence":${sequence},"document":${documentText}}`;
}

// The durable copy read back: { sequence, document } with the document restored, or null when
// the text is no such record.
export function readSnapshot(text) {
  let record;
  try {
    record = JSON.parse(text);
  } catch {
    return null;
  }
  if (!isPlainObject(record) || !isPlainObject(record.document)) return null;
  if (!Number.isSafeInteger(record.sequence) || record.sequence < 0) return null;
  return { sequence: record.sequence, document: restoreDocument(record.document) };
}
