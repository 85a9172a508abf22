// Keeping the job document between runs: restoring it from the local store and writing it
// back whole.
import { defaultQuotes } from "../messages.js";
import {
  freshDocument,
  defaultJobHeader,
  defaultMaterials,
  defaultSettings,
  defaults,
} from "./defaults.js";
import { systemClock } from "./clock.js";
import { isPlainObject, overlay, settleShapes } from "./document-shape.js";

export const STORAGE_KEY = "kerfwise-v07";

// The document restored from a stored record (already parsed).
export function restoreDocument(stored) {
  const doc = overlay(defaults(), stored);
  const settings = overlay(
    defaultSettings(),
    isPlainObject(stored.settings) ? stored.settings : {},
  );
  if (!Array.isArray(settings.materials)) settings.materials = defaultMaterials();
  if (!Array.isArray(settings.quotes)) settings.quotes = defaultQuotes();
  doc.settings = settings;
  doc.job = overlay(defaultJobHeader(), isPlainObject(stored.job) ? stored.job : {});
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
  try {
    storage.setItem(STORAGE_KEY, JSON.stringify(state));
    return true;
  } catch {
    return false;
  }
}
