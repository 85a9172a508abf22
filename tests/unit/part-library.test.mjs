import { test } from "node:test";
import assert from "node:assert/strict";
import { freshDocument } from "../../src/engine/job/defaults.js";
import {
  libraryCounters,
  libraryDuplicatePartNumbers,
  libraryMaterialOptions,
  mergeStoredParts,
  partStatusBadge,
  removePartQuestion,
} from "../../src/engine/parts/library.js";
import { removeLibraryPartFromList } from "../../src/engine/parts/part-job.js";
import { fixedClock } from "../support/fixtures.mjs";

function stored(libraryKey, partNumber, supported = true) {
  return {
    libraryKey,
    fileName: `${partNumber}.dxf`,
    partNumber,
    width: 10,
    height: 4,
    entityCount: 4,
    supported,
  };
}

function emptyLibrary() {
  const doc = freshDocument(fixedClock());
  doc.settings.defaultMaterial = "MDF";
  return doc;
}

test("stored parts are appended with the defaults of a new library part", () => {
  const doc = emptyLibrary();
  const result = mergeStoredParts(doc, [stored("k1", "PN-1"), stored("k2", "PN-2", "yes")]);
  assert.equal(result.notice, "Added 2 DXF part(s); 1 need attention.");
  assert.deepEqual(result.keysToDelete, []);
  assert.deepEqual(doc.partLibrary[1], {
    libraryKey: "k2",
    fileName: "PN-2.dxf",
    partNumber: "PN-2",
    description: "",
    material: "MDF",
    width: 10,
    height: 4,
    entityCount: 4,
    entityTypes: [],
    warnings: [],
    supported: false,
    units: "",
  });
  assert.equal(
    mergeStoredParts(doc, [stored("k3", "PN-3")]).notice,
    "Added 1 DXF part(s) to the Part Library.",
  );
});

test("files refused on their own are not listed, and the notice gives their reasons", () => {
  const doc = emptyLibrary();
  const refused = {
    fileName: "Old.dxf",
    partNumber: "Old",
    refused: "Could not read Old.dxf: stream did not contain valid UTF-8",
  };
  const result = mergeStoredParts(doc, [stored("k1", "PN-1"), refused]);
  assert.deepEqual(
    doc.partLibrary.map((part) => part.partNumber),
    ["PN-1"],
  );
  assert.equal(
    result.notice,
    "Added 1 DXF part(s); 1 could not be added. Could not read Old.dxf: stream did not contain valid UTF-8",
  );
  assert.equal(mergeStoredParts(doc, [refused]).added, 0);
  assert.equal(doc.partLibrary.length, 1);
});

test("a matching part number replaces the part in place and keeps its words", () => {
  const doc = emptyLibrary();
  mergeStoredParts(doc, [stored("k1", "PN-1"), stored("k2", "pn-1001")]);
  doc.partLibrary[1].description = "Shelf pin jig";
  doc.partLibrary[1].material = "Maple Plywood";
  doc.partJob.quantities.k2 = 5;
  const result = mergeStoredParts(doc, [stored("k9", "PN-1001 ")]);
  assert.deepEqual(result.keysToDelete, ["k2"]);
  assert.equal(doc.partLibrary.length, 2);
  assert.equal(doc.partLibrary[1].libraryKey, "k9");
  assert.equal(doc.partLibrary[1].description, "Shelf pin jig");
  assert.equal(doc.partLibrary[1].material, "Maple Plywood");
  assert.equal(doc.partJob.quantities.k9, undefined, "the quantity stays under the old key");
});

test("one pick with the same number twice leaves the later file", () => {
  const doc = emptyLibrary();
  const result = mergeStoredParts(doc, [stored("a", "PN-5"), stored("b", "pn-5")]);
  assert.deepEqual(
    doc.partLibrary.map((p) => p.libraryKey),
    ["b"],
  );
  assert.deepEqual(result.keysToDelete, ["a"]);
});

test("blank part numbers never replace one another", () => {
  const doc = emptyLibrary();
  mergeStoredParts(doc, [stored("a", ""), stored("b", " ")]);
  assert.equal(doc.partLibrary.length, 2);
  assert.deepEqual(libraryDuplicatePartNumbers(doc), new Set());
});

test("counters and badges follow duplicates and support", () => {
  const doc = emptyLibrary();
  mergeStoredParts(doc, [stored("a", "PN-1"), stored("c", ""), stored("d", "PN-4", false)]);
  doc.partLibrary.push({ ...doc.partLibrary[0], libraryKey: "b", partNumber: "pn-1 " });
  doc.partLibrary[2].warnings = ["Unknown entity SPLINE.", "Check units."];
  assert.deepEqual(libraryCounters(doc), { libraryParts: 4, ready: 1, needsAttention: 3 });
  const duplicates = libraryDuplicatePartNumbers(doc);
  assert.deepEqual(
    doc.partLibrary.map((part) => partStatusBadge(part, duplicates)),
    [
      { text: "Duplicate #", tone: "red", tooltip: "Duplicate part number" },
      { text: "Ready", tone: "green", tooltip: "" },
      { text: "Needs attention", tone: "amber", tooltip: "Unknown entity SPLINE. Check units." },
      { text: "Duplicate #", tone: "red", tooltip: "Duplicate part number" },
    ],
  );
});

test("a material no longer in the list is offered first", () => {
  const doc = emptyLibrary();
  const names = (selected) =>
    libraryMaterialOptions(doc, selected).map((o) => (o.selected ? `[${o.name}]` : o.name));
  assert.deepEqual(names("MDF"), ["White Melamine", "Maple Plywood", "Rift White Oak", "[MDF]"]);
  assert.deepEqual(names("Walnut"), [
    "[Walnut]",
    "White Melamine",
    "Maple Plywood",
    "Rift White Oak",
    "MDF",
  ]);
  assert.deepEqual(names(""), ["White Melamine", "Maple Plywood", "Rift White Oak", "MDF"]);
});

test("removing a part takes its Job Qty with it", () => {
  const doc = emptyLibrary();
  mergeStoredParts(doc, [stored("a", "PN-1001"), stored("b", "PN-2")]);
  doc.partJob.quantities = { a: 3, b: 4 };
  assert.equal(
    removePartQuestion(doc.partLibrary[0]),
    "Remove PN-1001 from the Kerfwise Part Library?",
  );
  assert.equal(removeLibraryPartFromList(doc, 0).libraryKey, "a");
  assert.deepEqual(doc.partJob.quantities, { b: 4 });
  assert.equal(removeLibraryPartFromList(doc, 7), null);
});
