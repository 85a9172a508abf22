// The sheet counts of the production and home screens: laid out where the answers of the cut
// list as it is are known, the last count or the area estimate (marked) where they are not,
// and the record kept with the document.
import { test } from "node:test";
import assert from "node:assert/strict";
import { shopStatistics } from "../../src/engine/cut-list.js";
import { freshDocument } from "../../src/engine/job/defaults.js";
import { loadSampleJob } from "../../src/engine/job/sample-job.js";
import {
  basisKey,
  countRequests,
  countsOf,
  keptCounts,
  materialCountsText,
  readKeptCounts,
  sheetFigures,
} from "../../src/engine/layout/sheet-counts.js";
import { fakeLayOutSheets } from "../support/fake-sheet-engine.mjs";
import { fixedClock } from "../support/fixtures.mjs";

function sample() {
  const doc = freshDocument(fixedClock());
  loadSampleJob(doc, fixedClock());
  doc.settings.sheetLayouts = true;
  return doc;
}

// Every unit answered by the stand-in engine: key → sheets.
function answered(units) {
  return new Map(units.map((unit) => [unit.key, fakeLayOutSheets(unit.request).sheets.length]));
}

test("counts follow the answers known for the cut list as it is, material by material", () => {
  const doc = sample();
  const { units } = countRequests(doc);
  assert.deepEqual(
    units.map((unit) => unit.material),
    ["White Melamine", "Maple Plywood", "MDF"],
  );
  const stats = shopStatistics(doc);
  const known = answered(units);
  const last = new Map();
  const all = sheetFigures(stats, countsOf(units, known, last, "laidOut"));
  assert.deepEqual(all, {
    label: "Sheets",
    total: 5,
    note: "laid out",
    estimate: false,
    materials: [
      { name: "White Melamine", sheets: 3, estimate: false },
      { name: "Maple Plywood", sheets: 1, estimate: false },
      { name: "MDF", sheets: 1, estimate: false },
    ],
  });
  assert.equal(materialCountsText(all.materials), "White Melamine 3 · Maple Plywood 1 · MDF 1");

  // More doors: only White Melamine is asked again; meanwhile its last count stands, marked.
  for (const unit of units) last.set(unit.name, known.get(unit.key));
  doc.rows[0].qty = "40";
  const edited = countRequests(doc).units;
  const missing = edited.filter((unit) => !known.has(unit.key));
  assert.deepEqual(
    missing.map((unit) => unit.material),
    ["White Melamine"],
  );
  const pending = sheetFigures(shopStatistics(doc), countsOf(edited, known, last, "pending"));
  assert.equal(pending.label, "Sheets Est.");
  assert.equal(pending.note, "estimate · laying out…");
  assert.equal(
    materialCountsText(pending.materials),
    "White Melamine 3 (estimate) · Maple Plywood 1 · MDF 1",
  );

  // Where nothing was laid out before, the area estimate stands in, marked.
  const fresh = sheetFigures(
    shopStatistics(doc),
    countsOf(edited, new Map(), new Map(), "pending"),
  );
  assert.equal(fresh.total, shopStatistics(doc).sheets);
  assert.ok(fresh.materials.every((material) => material.estimate));
});

test("no desktop program, a refusal, sheet layouts off: the estimate, marked or as it was", () => {
  const doc = sample();
  const stats = shopStatistics(doc);
  const cases = [
    // counts, label, note
    [
      countsOf([], new Map(), new Map(), "desktop"),
      "Sheets Est.",
      "estimate · sheet layouts need the desktop program",
    ],
    [
      countsOf([], new Map(), new Map(), "refused"),
      "Sheets Est.",
      "estimate · Build CNC Files lists what does not fit",
    ],
    [null, "Sheets Est.", ""],
  ];
  for (const [counts, label, note] of cases) {
    const figures = sheetFigures(stats, counts);
    assert.deepEqual([figures.label, figures.total, figures.note], [label, 4, note]);
  }
  doc.rows[0].width = "100";
  assert.equal(countRequests(doc).ok, false);
});

test("the record kept with the document gives the same counts back, and nothing malformed", () => {
  const doc = sample();
  const { units } = countRequests(doc);
  const known = answered(units);
  const record = JSON.parse(JSON.stringify(keptCounts(units, known)));
  const read = readKeptCounts([...record, { key: 5, sheets: 2 }, null, { key: "x", sheets: "2" }]);
  assert.deepEqual(read.known, known);
  assert.deepEqual(
    sheetFigures(shopStatistics(doc), countsOf(units, read.known, read.last, "laidOut")).total,
    5,
  );
  // The key tells requests apart and is the same for the same request.
  assert.equal(basisKey(units[0].basis), units[0].key);
  assert.equal(new Set(units.map((unit) => unit.key)).size, units.length);
});
