import { test } from "node:test";
import assert from "node:assert/strict";
import { freshDocument } from "../../src/engine/job/defaults.js";
import {
  buildPartLibraryJobArgs,
  currentPartJobRows,
  partBuildNotice,
  partBuildRefusal,
  partBuildRequests,
  partBuildSpacing,
  partJobQty,
  partJobSummary,
  updatePartJobQty,
} from "../../src/engine/parts/part-job.js";
import {
  libraryDuplicatePartNumbers,
  normalizePartNumber,
} from "../../src/engine/parts/library.js";
import { restoreDocument } from "../../src/engine/job/persistence.js";
import { importProductionList } from "../../src/engine/parts/quantity-list.js";
import { fixedClock } from "../support/fixtures.mjs";

function libraryPart(key, partNumber, extra = {}) {
  return {
    libraryKey: key,
    fileName: `${key}.dxf`,
    partNumber,
    description: "",
    material: "Maple Plywood",
    width: 10,
    height: 5,
    entityCount: 4,
    entityTypes: ["LINE"],
    warnings: [],
    supported: true,
    ...extra,
  };
}

function docWith(parts, quantities = {}) {
  const doc = freshDocument(fixedClock());
  doc.partLibrary = parts;
  doc.partJob.quantities = quantities;
  return doc;
}

test("part numbers normalize by trimming and upper-casing; blanks are never duplicates", () => {
  assert.equal(normalizePartNumber(" pn-1001 "), "PN-1001");
  assert.equal(normalizePartNumber(undefined), "");
  const doc = docWith([
    libraryPart("a", "pn-1001 "),
    libraryPart("b", "PN-1001"),
    libraryPart("c", ""),
    libraryPart("d", "  "),
    libraryPart("e", "PN-2"),
  ]);
  assert.deepEqual([...libraryDuplicatePartNumbers(doc)], ["PN-1001"]);
});

test("Job Qty typing keeps the whole number above 0 and removes the rest", () => {
  const cases = [
    ["2.7", 2],
    ["12", 12],
    ["-3", undefined],
    ["0", undefined],
    ["", undefined],
    ["abc", undefined],
  ];
  for (const [typed, stored] of cases) {
    const doc = docWith([libraryPart("a", "PN-1")], { a: 9 });
    assert.equal(updatePartJobQty(doc, 0, typed), true);
    assert.equal(doc.partJob.quantities.a, stored, typed);
    assert.equal(partJobQty(doc, doc.partLibrary[0]), stored ?? 0);
  }
  const doc = docWith([libraryPart("a", "PN-1")]);
  assert.equal(updatePartJobQty(doc, 5, "3"), false);
  assert.deepEqual(doc.partJob.quantities, {});
});

test("a quantity is kept whatever its part's key is named, typed or loaded from a list", () => {
  const keys = ["__proto__", "constructor", "toString", "hasOwnProperty"];
  const doc = docWith(keys.map((key, index) => libraryPart(key, `PN-${index}`)));
  updatePartJobQty(doc, 0, "3");
  updatePartJobQty(doc, 1, "4");
  importProductionList(doc, "Part,Qty\nPN-2,5\nPN-3,6");
  const expected = [3, 4, 5, 6];
  assert.deepEqual(
    doc.partLibrary.map((part) => partJobQty(doc, part)),
    expected,
  );
  const reopened = restoreDocument(JSON.parse(JSON.stringify(doc)));
  assert.deepEqual(
    reopened.partLibrary.map((part) => partJobQty(reopened, part)),
    expected,
  );
  assert.equal(currentPartJobRows(reopened).length, 4);
  assert.equal(Object.getPrototypeOf(doc.partJob.quantities), Object.prototype);
});

test("stored quantities read as whole numbers", () => {
  const doc = docWith([libraryPart("a", "1"), libraryPart("b", "2"), libraryPart("c", "3")], {
    a: "4.9",
    b: -2,
    c: "lots",
  });
  assert.deepEqual(
    doc.partLibrary.map((part) => partJobQty(doc, part)),
    [4, 0, 0],
  );
});

test("part-job rows carry the first status that applies", () => {
  const doc = docWith(
    [
      libraryPart("a", "pn-1001 "),
      libraryPart("b", "PN-1001"),
      libraryPart("c", " ", { supported: true }),
      libraryPart("d", "PN-3", { supported: false }),
      libraryPart("e", "PN-4", { material: "" }),
      libraryPart("f", "PN-5"),
    ],
    { a: 1, b: 2, c: 3, d: 4, e: 5, orphan: 7 },
  );
  doc.settings.defaultMaterial = "";
  const rows = currentPartJobRows(doc);
  assert.deepEqual(
    rows.map((row) => [row.partNumber, row.quantity, row.material, row.status, row.message]),
    [
      ["pn-1001 ", 1, "Maple Plywood", "duplicate", "Duplicate part number in library"],
      ["PN-1001", 2, "Maple Plywood", "duplicate", "Duplicate part number in library"],
      [" ", 3, "Maple Plywood", "missing", "Part number is blank"],
      ["PN-3", 4, "Maple Plywood", "unsupported", "DXF needs attention"],
      ["PN-4", 5, "Unspecified", "ready", "Ready"],
    ],
  );
  const summary = partJobSummary(rows);
  assert.equal(summary.title, "4 part(s) need attention.");
  assert.equal(
    summary.detail,
    "pn-1001 : Duplicate part number in library · PN-1001: Duplicate part number in library · " +
      " : Part number is blank · PN-3: DXF needs attention",
  );
  assert.equal(partBuildRefusal(rows), "Fix the 4 Part Library problem(s) before building DXFs.");
});

test("quantities 4, 0 and 6 give two requests and a ready summary", () => {
  const doc = docWith(
    [libraryPart("a", "PN-1"), libraryPart("b", "PN-2"), libraryPart("c", "PN-3")],
    {
      a: 4,
      c: 6,
    },
  );
  const rows = currentPartJobRows(doc);
  assert.deepEqual(partJobSummary(rows), {
    partNumbers: 2,
    totalPieces: 10,
    problems: 0,
    style: "ready",
    title: "Ready to build.",
    detail: "2 part number(s), 10 total pieces.",
  });
  assert.equal(partBuildRefusal(rows), null);
  assert.deepEqual(partBuildRequests(rows), [
    { libraryKey: "a", partNumber: "PN-1", quantity: 4, material: "Maple Plywood" },
    { libraryKey: "c", partNumber: "PN-3", quantity: 6, material: "Maple Plywood" },
  ]);
  assert.equal(partJobSummary([]).title, "No quantities entered.");
  assert.equal(
    partBuildRefusal([]),
    "Enter a Job Qty beside at least one Part Library item first.",
  );
});

test("two records sharing a key and material combine into one request", () => {
  const doc = docWith(
    [
      libraryPart("k", "PN-1"),
      libraryPart("k", "PN-2"),
      libraryPart("k", "PN-3", { material: "MDF" }),
    ],
    {
      k: 3,
    },
  );
  assert.deepEqual(partBuildRequests(currentPartJobRows(doc)), [
    { libraryKey: "k", partNumber: "PN-1", quantity: 6, material: "Maple Plywood" },
    { libraryKey: "k", partNumber: "PN-3", quantity: 3, material: "MDF" },
  ]);
});

test("the build spacing falls back to 3 and is at least 0.25", () => {
  const cases = [
    ["0", 3],
    ["abc", 3],
    ["0.1", 0.25],
    ["-5", 0.25],
    ["1.5", 1.5],
    [2, 2],
  ];
  for (const [setting, spacing] of cases)
    assert.equal(partBuildSpacing({ dxfSpacing: setting }), spacing, setting);
});

test("build arguments use stand-in names and null for no output folder", () => {
  const doc = docWith([]);
  assert.deepEqual(buildPartLibraryJobArgs(doc, []), {
    customer: "Customer",
    job: "Part Library Job",
    spacing: 2,
    outputFolder: null,
    requests: [],
    dxfForCam: false,
  });
  doc.settings.dxfForCam = true;
  assert.equal(buildPartLibraryJobArgs(doc, []).dxfForCam, true);
  // Preparing drawings is asked for only when on, so the command is asked as before while off.
  doc.settings.prepareDrawings = true;
  assert.equal(buildPartLibraryJobArgs(doc, []).prepareDrawings, true);
  doc.settings.outputFolder = "D:/CNC";
  doc.job.customer = "Acme";
  assert.equal(buildPartLibraryJobArgs(doc, []).outputFolder, "D:/CNC");
  assert.equal(buildPartLibraryJobArgs(doc, []).customer, "Acme");
});

test("the build notice reports saved, partly saved and in-memory builds", () => {
  const saved = [
    { pieces: 10, savedPath: "D:/a.dxf" },
    { pieces: 5, savedPath: "D:/b.dxf" },
  ];
  const cases = [
    [saved, "D:/CNC", "Built, saved, and verified 2 DXF file(s) with 15 pieces."],
    [
      [
        { pieces: 10, savedPath: "D:/a.dxf" },
        { pieces: 5, savedPath: null },
      ],
      "D:/CNC",
      "Built 2 DXF file(s); 1 saved automatically. Check the generated-file details.",
    ],
    [
      [{ pieces: 4, savedPath: null }, {}],
      "",
      "Built 2 DXF file(s) with 4 pieces. Set an Output Folder in Settings for automatic saving.",
    ],
    [
      null,
      "",
      "Built 0 DXF file(s) with 0 pieces. Set an Output Folder in Settings for automatic saving.",
    ],
    // Saves that replaced files of the same name are counted; an answer without the member
    // (an older desktop app) replaced nothing it could tell.
    [
      [
        { ...saved[0], replaced: true },
        { ...saved[1], replaced: false },
      ],
      "D:/CNC",
      "Built, saved, and verified 2 DXF file(s) with 15 pieces. " +
        "Replaced 1 earlier file(s) of the same name.",
    ],
  ];
  for (const [records, outputFolder, notice] of cases) {
    assert.equal(partBuildNotice(records, { outputFolder }), notice);
  }
});
