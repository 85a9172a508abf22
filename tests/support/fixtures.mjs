// Shared test fixtures: a fixed clock, a Map-backed store, a cut-list row and the sample job.
import { freshDocument } from "../../src/engine/job/defaults.js";
import { loadSampleJob } from "../../src/engine/job/sample-job.js";

export function fixedClock(isoLocal = "2026-03-07T10:30:00", shortDate = "3/7/2026") {
  return { now: () => new Date(isoLocal), shortDate: () => shortDate };
}

export function memoryStorage(initial = {}) {
  const map = new Map(Object.entries(initial));
  return {
    map,
    getItem: (key) => (map.has(key) ? map.get(key) : null),
    setItem: (key, value) => map.set(key, String(value)),
  };
}

// One entered cut-list row: a 10 x 20 piece of MDF, with any cells replaced.
export function cutListRow(cells = {}) {
  return {
    part: "P",
    material: "MDF",
    type: "",
    qty: "1",
    width: "10",
    length: "20",
    front: "",
    back: "",
    left: "",
    right: "",
    notes: "",
    ...cells,
  };
}

// The sample job, set up and on the production screen, with sheet layouts on and any settings
// replaced.
export function sampleJobWithLayouts(settings = {}) {
  const doc = freshDocument(fixedClock());
  loadSampleJob(doc, fixedClock());
  Object.assign(doc.settings, { setupComplete: true, sheetLayouts: true, ...settings });
  doc.activePage = "production";
  return doc;
}
