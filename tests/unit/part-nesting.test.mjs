// Part Library copies nested on sheets, page side: what a build asks for each material, the
// marking of a drawing too large for its sheet, where a turned copy lies, and the sheets of an
// answer as the screen counts them.
import { test } from "node:test";
import assert from "node:assert/strict";
import { defaultSettings, freshDocument } from "../../src/engine/job/defaults.js";
import { buildPartLibraryJobArgs } from "../../src/engine/parts/part-job.js";
import {
  nestedBuildText,
  nestedMaterials,
  nestedSheetLabel,
  partSheets,
  placedBox,
  sheetPartCounts,
  tooLargeText,
} from "../../src/engine/parts/nesting.js";
import { fixedClock } from "../support/fixtures.mjs";

function nestingDoc(settings = {}) {
  const doc = freshDocument(fixedClock());
  Object.assign(doc.settings, { nestOnSheets: true }, settings);
  return doc;
}

const request = (libraryKey, material, quantity = 1) => ({
  libraryKey,
  partNumber: libraryKey,
  quantity,
  material,
});

test("a build asks as before while nesting is off, and per material its sheet when on", () => {
  const off = freshDocument(fixedClock());
  const requests = [request("a", "MDF")];
  const plain = buildPartLibraryJobArgs(off, requests);
  assert.equal("nestOnSheets" in plain, false);
  assert.equal("materials" in plain, false);

  const doc = nestingDoc({ layoutMargin: "3/4", layoutSpacing: "0.375", nestRotation: "free" });
  doc.settings.materials = [
    { name: "MDF", width: 61, length: 121 },
    { name: "Rift White Oak", width: "48 1/2", length: 96, grain: true },
  ];
  doc.partLibrary = [{ libraryKey: "a", fileName: "Side.dxf", partNumber: "a" }];
  const args = buildPartLibraryJobArgs(doc, [
    request("a", "Rift White Oak"),
    request("b", "MDF", 3),
    request("a", "Rift White Oak"),
    request("d", "Walnut"),
  ]);
  assert.equal(args.nestOnSheets, true);
  assert.equal(args.flatteningTolerance, 0.01);
  // Each request names its stored file, so a refusal can name the drawing.
  assert.deepEqual(
    args.requests.map((entry) => entry.fileName),
    ["Side.dxf", undefined, "Side.dxf", undefined],
  );
  assert.deepEqual(args.materials, [
    {
      material: "Rift White Oak",
      sheet: { width: 48.5, length: 96 },
      margin: 0.75,
      spacing: 0.375,
      rotation: "free",
      grain: true,
    },
    {
      material: "MDF",
      sheet: { width: 61, length: 121 },
      margin: 0.75,
      spacing: 0.375,
      rotation: "free",
      grain: false,
    },
    // A material not in the list is on the default sheet.
    {
      material: "Walnut",
      sheet: { width: 49, length: 97 },
      margin: 0.75,
      spacing: 0.375,
      rotation: "free",
      grain: false,
    },
  ]);
  // Blank trim and bit width take their defaults; an unknown turn setting quarter turns.
  const blank = buildPartLibraryJobArgs(
    nestingDoc({ layoutMargin: "", layoutSpacing: " ", nestRotation: "sideways" }),
    [request("a", "MDF")],
  );
  assert.deepEqual(
    [blank.materials[0].margin, blank.materials[0].spacing, blank.materials[0].rotation],
    [0.5, 0.25, "quarter"],
  );
});

test("a drawing is too large when no turn allowed puts it on its sheet less the trim", () => {
  // The sheet is 49 x 97 with a 0.5 trim: 48 across (x), 96 along its length (y).
  const tooLarge = "too large for a 49 x 97 sheet";
  const cases = [
    // [what, part, settings, material record, expected, outline]
    ["fits as drawn", { width: 40, height: 90 }, {}, {}, ""],
    ["exactly the usable size", { width: 48, height: 96 }, {}, {}, ""],
    ["fits turned a quarter", { width: 90, height: 40 }, {}, {}, ""],
    [
      "a quarter turn not allowed",
      { width: 90, height: 40 },
      { nestRotation: "half" },
      {},
      tooLarge,
    ],
    [
      "grain keeps it to half turns",
      { width: 90, height: 40 },
      { nestRotation: "free" },
      { grain: true },
      tooLarge,
    ],
    ["a trim of 0 gives the whole sheet", { width: 49, height: 97 }, { layoutMargin: "0" }, {}, ""],
    ["larger than the sheet less the trim", { width: 20, height: 96.5 }, {}, {}, tooLarge],
    // A long thin part fits only turned by 15°, one of the free turns.
    ["fits at an angle", { width: 1, height: 98 }, { nestRotation: "free" }, {}, ""],
    ["no angle but a quarter turn", { width: 1, height: 98 }, {}, {}, tooLarge],
    // DXF for CAM scales drawings in other units, so they are measured in the job's:
    // 1000 x 2000 mm is 39.4 x 78.7 in.
    [
      "millimetres that fit",
      { width: 1000, height: 2000, units: "mm" },
      { dxfForCam: true },
      {},
      "",
    ],
    [
      "the library's large drawing",
      { width: 4000, height: 16575, units: "mm" },
      { dxfForCam: true },
      {},
      tooLarge,
    ],
    // The plain form places the numbers as drawn, and the marking measures what it places.
    ["metres placed as drawn", { width: 10, height: 6, units: "m" }, {}, {}, ""],
    ["millimetres placed as drawn", { width: 1000, height: 2000, units: "mm" }, {}, {}, tooLarge],
    // The outer outline's box, once known, decides rather than the drawing's.
    ["an outline that fits", { width: 60, height: 100 }, {}, {}, "", { width: 40, height: 90 }],
    [
      "an outline too large",
      { width: 40, height: 90 },
      {},
      {},
      tooLarge,
      { width: 60, height: 100 },
    ],
    ["a drawing of no size is not judged", { width: 0, height: 0 }, {}, {}, ""],
    ["nesting off", { width: 500, height: 500 }, { nestOnSheets: false }, {}, ""],
  ];
  for (const [what, part, settings, record, expected, outline] of cases) {
    const doc = nestingDoc(settings);
    doc.settings.materials = [{ name: "MDF", width: 49, length: 97, ...record }];
    assert.equal(tooLargeText(doc, part, "MDF", outline), expected, what);
  }
  // A job in millimetres writes its sheet as typed; an inch drawing is measured in millimetres.
  const metric = nestingDoc(defaultSettings("mm"));
  metric.settings.nestOnSheets = true;
  metric.settings.dxfForCam = true;
  const part = { width: 50, height: 100, units: "in" };
  assert.equal(tooLargeText(metric, part, "MDF"), "too large for a 1220 x 2440 sheet");
  assert.equal(tooLargeText(metric, { ...part, width: 40, height: 90 }, "MDF"), "");
});

test("a copy's box is its drawing's box scaled, turned about the origin and moved", () => {
  const box = { minX: 0, minY: 0, maxX: 10, maxY: 5 };
  const cases = [
    [
      { x: 20, y: 30 },
      { minX: 20, minY: 30, maxX: 30, maxY: 35 },
    ],
    [
      { x: 20, y: 30, rotation: 90 },
      { minX: 15, minY: 30, maxX: 20, maxY: 40 },
    ],
    [
      { x: 20, y: 30, rotation: 180 },
      { minX: 10, minY: 25, maxX: 20, maxY: 30 },
    ],
    [
      { x: 20, y: 30, rotation: 270 },
      { minX: 20, minY: 20, maxX: 25, maxY: 30 },
    ],
    [
      { x: 1, y: 2, scale: 0.5, rotation: 90 },
      { minX: -1.5, minY: 2, maxX: 1, maxY: 7 },
    ],
  ];
  for (const [copy, expected] of cases) {
    const placed = placedBox(box, copy);
    for (const key of Object.keys(expected)) {
      assert.ok(Math.abs(placed[key] - expected[key]) < 1e-9, `${JSON.stringify(copy)} ${key}`);
    }
  }
});

test("a nested answer's sheets are counted per material and named in the notice", () => {
  const sheet = (material, index, count, copies, extra = {}) => ({
    material,
    fileName: `C - J - ${material} - Sheet ${index} of ${count}.dxf`,
    pieces: copies.length,
    sheet: { index, count, width: 49, length: 97 },
    copies: copies.map((libraryKey) => ({ libraryKey, x: 0, y: 0, rotation: 0 })),
    ...extra,
  });
  const records = [
    sheet("MDF", 1, 2, ["a", "a", "b"], { nestedByBox: [{ libraryKey: "b" }] }),
    sheet("MDF", 2, 2, ["b"], { nestedByBox: [{ libraryKey: "b" }] }),
    sheet("", 1, 1, ["c"]),
  ];
  assert.deepEqual(
    nestedMaterials(records).map((material) => [
      material.name,
      material.sheets.length,
      material.pieces,
    ]),
    [
      ["MDF", 2, 4],
      ["Unspecified", 1, 1],
    ],
  );
  assert.equal(nestedSheetLabel(records[1]), "MDF · Sheet 2 of 2");
  assert.deepEqual(sheetPartCounts(records[0]), [
    { libraryKey: "a", count: 2 },
    { libraryKey: "b", count: 1 },
  ]);
  // Each part with its copies and the sheets they lie on, as its labels would name them.
  assert.deepEqual(partSheets(records), [
    { libraryKey: "a", count: 2, sheets: ["MDF · Sheet 1 of 2"] },
    { libraryKey: "b", count: 2, sheets: ["MDF · Sheet 1 of 2", "MDF · Sheet 2 of 2"] },
    { libraryKey: "c", count: 1, sheets: ["Unspecified · Sheet 1 of 1"] },
  ]);
  const names = { b: "BRACKET-7" };
  assert.equal(
    nestedBuildText(records, (key) => names[key] ?? key),
    " Nested on 3 sheet(s): MDF 2, Unspecified 1. Nested by their bounding rectangle: BRACKET-7.",
  );
  // Files laid out in rows say nothing more.
  assert.equal(nestedBuildText([{ material: "MDF", pieces: 3, copies: [] }]), "");
});
