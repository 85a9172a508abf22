import { test } from "node:test";
import assert from "node:assert/strict";
import fc from "fast-check";
import { shopStatistics } from "../../src/engine/cut-list.js";
import { rowDoubts } from "../../src/engine/doubtful-rows.js";
import { defaultSettings, freshDocument } from "../../src/engine/job/defaults.js";
import { startBuilding } from "../../src/engine/job/operations.js";
import {
  lengthSettingReading,
  readLength,
  readSheetText,
  sheetSideReading,
  sheetTextReading,
} from "../../src/engine/length-reading.js";
import { dxfLayoutSettings } from "../../src/engine/layout/package-layout.js";
import { sheetLayoutRequests, sheetLayoutSettings } from "../../src/engine/layout/sheet-layout.js";
import { partBuildSpacing } from "../../src/engine/parts/part-job.js";
import { pieceRuns } from "../../src/engine/cut-list.js";
import { toNumber } from "../../src/engine/values.js";
import { cutListRow, fixedClock } from "../support/fixtures.mjs";

const metric = { units: "mm" };
const fractionsOff = { fractionInput: false };

// What each reader of the length settings takes from the same settings.
function readings(overrides) {
  const settings = { ...defaultSettings(overrides.units), ...overrides };
  const dxf = dxfLayoutSettings(settings);
  const sheets = sheetLayoutSettings(settings);
  return {
    dxfSpacing: dxf.spacing,
    partSpacing: partBuildSpacing(settings),
    labelMin: dxf.minHeight,
    labelMax: dxf.maxHeight,
    layoutSpacing: sheets.spacing,
    layoutMargin: sheets.margin,
  };
}

test("the DXF layout, the label sizing, the sheet layouts and the Part Library read lengths as the grid does", () => {
  const cases = [
    // settings, what the readers take (only the members named)
    [
      { layoutMargin: "1/2", layoutSpacing: "1/8" },
      { layoutMargin: 0.5, layoutSpacing: 0.125 },
    ],
    [
      { dxfSpacing: "2 1/2", dxfLabelMax: '1 1/4"', dxfLabelMin: "1/4 in" },
      { dxfSpacing: 2.5, partSpacing: 2.5, labelMax: 1.25, labelMin: 0.25 },
    ],
    // Blank, 0 and text that is no number take each setting's rule, as before.
    [
      { layoutMargin: "", dxfSpacing: "0" },
      { layoutMargin: 0.5, dxfSpacing: 2, partSpacing: 3 },
    ],
    [
      { layoutMargin: "abc", dxfSpacing: "abc" },
      { layoutMargin: 0, dxfSpacing: 2 },
    ],
    [{ dxfLabelMax: "1/8" }, { labelMax: 0.35 }],
    // Fractions off: the leading number, as the grid reads 23 1/2 then.
    [{ ...fractionsOff, layoutMargin: "1/2" }, { layoutMargin: 1 }],
    [
      { ...metric, layoutMargin: "12 mm", dxfSpacing: "" },
      { layoutMargin: 12, dxfSpacing: 50 },
    ],
    [{ ...metric, layoutMargin: "1/2" }, { layoutMargin: 1 }],
  ];
  for (const [settings, expected] of cases) {
    const got = readings(settings);
    const picked = Object.fromEntries(Object.keys(expected).map((key) => [key, got[key]]));
    assert.deepEqual(picked, expected, JSON.stringify(settings));
  }
});

test("a plain decimal reads exactly as it did before, in either unit and with fractions on or off", () => {
  const decimal = fc
    .tuple(fc.boolean(), fc.nat(100000), fc.nat(99999), fc.nat(5))
    .map(([negative, whole, fraction, digits]) => {
      const text = digits === 0 ? `${whole}` : `${whole}.${String(fraction).slice(0, digits)}`;
      return negative ? `-${text}` : text;
    });
  const settingsList = [{}, metric, fractionsOff];
  fc.assert(
    fc.property(decimal, fc.constantFrom(...settingsList), (text, settings) => {
      assert.equal(readLength(text, settings), toNumber(text));
      assert.equal(readLength(Number(text), settings), toNumber(text));
    }),
  );
});

test("material sheet sizes with fractions size the estimate, the doubts and the layout requests", () => {
  const doc = freshDocument(fixedClock());
  doc.settings.sheetLayouts = true;
  doc.settings.materials[3] = { name: "MDF", width: "48 1/32", length: "96 1/16" };
  doc.rows[0] = cutListRow({ width: "48", length: "96", qty: "2" });
  doc.rows[1] = cutListRow({ width: "48 1/16", length: "96" });
  assert.equal(shopStatistics(doc).sheets, 3);
  assert.deepEqual(rowDoubts(doc.rows[0], doc), []);
  assert.deepEqual(
    rowDoubts(doc.rows[1], doc).map((doubt) => doubt.reason),
    ["is larger than its 48.031 x 96.063 sheet"],
  );
  doc.rows[1] = cutListRow();
  // Usable 48 x 96 1/32 after a 1/64 trim: the 48 x 96 pieces just fit.
  doc.settings.layoutMargin = "1/64";
  const { requests } = sheetLayoutRequests(doc, pieceRuns(doc));
  assert.deepEqual(requests[0].request.sheets, [{ width: 48.03125, length: 96.0625 }]);
  assert.equal(requests[0].request.margin, 1 / 64);
  doc.settings.layoutMargin = "1/32";
  assert.match(
    sheetLayoutRequests(doc, pieceRuns(doc)).notice,
    /the usable size is 47\.969 x 96 after the 0\.031 trim/,
  );
});

test("a length field says how its text is read and refuses what it cannot read", () => {
  const cases = [
    // key, typed, settings, ok, note
    ["layoutMargin", "1/2", {}, true, "Read as 0.5 in."],
    ["layoutMargin", " 12 1/2 ", {}, true, "Read as 12.5 in."],
    ["layoutSpacing", "1/64", {}, true, "Read as 0.015625 in."],
    ["layoutMargin", "", {}, true, "Blank: the default, 0.5 in."],
    ["layoutMargin", "", metric, true, "Blank: the default, 12 mm."],
    ["dxfSpacing", "0", {}, true, "0 takes the default, 2 in."],
    ["dxfLabelMax", "0.1", {}, true, "Read as 0.35 in, the least it can be."],
    ["layoutMargin", "12 mm", metric, true, "Read as 12 mm."],
    [
      "layoutMargin",
      "abc",
      { layoutMargin: "3/4" },
      false,
      '"abc" cannot be read as a length in inches. Still 0.75 in.',
    ],
    ["layoutMargin", "1/", {}, false, '"1/" cannot be read as a length in inches. Still 0.5 in.'],
    [
      "layoutMargin",
      "12mm",
      {},
      false,
      '"12mm" cannot be read as a length in inches. Still 0.5 in.',
    ],
    [
      "layoutMargin",
      "1/2",
      metric,
      false,
      '"1/2" cannot be read as a length in millimetres. Still 12 mm.',
    ],
    [
      "layoutMargin",
      "1/2",
      fractionsOff,
      false,
      '"1/2" cannot be read as a length in inches. Turn on Fractions in sizes on the General ' +
        "tab of Settings to read 23 1/2 as 23.5. Still 0.5 in.",
    ],
    ["layoutSpacing", "-1/8", {}, false, "A length cannot be negative. Still 0.25 in."],
  ];
  for (const [key, typed, settings, ok, note] of cases) {
    const full = { ...defaultSettings(settings.units), ...settings };
    assert.deepEqual(lengthSettingReading(key, typed, full), { ok, note }, `${key} ${typed}`);
  }
});

test("sheet texts read as two sizes; anything else is refused with the form to use", () => {
  const cases = [
    // text, settings, sheet or null, note
    ["48 x 96", {}, { width: 48, length: 96 }, "Read as 48 x 96 in."],
    [
      "48 1/32 x 96 1/16",
      {},
      { width: 48.03125, length: 96.0625 },
      "Read as 48.03125 x 96.0625 in.",
    ],
    ['48" X 96"', {}, { width: 48, length: 96 }, "Read as 48 x 96 in."],
    ["1220 × 2440 mm", metric, { width: 1220, length: 2440 }, "Read as 1220 x 2440 mm."],
    [
      "full sheet",
      {},
      null,
      '"full sheet" cannot be read as a sheet size in inches: width x length, such as 49 x 97.',
    ],
    [
      "4x8 ft",
      {},
      null,
      '"4x8 ft" cannot be read as a sheet size in inches: width x length, such as 49 x 97.',
    ],
    [
      "48 1/32 x 96",
      metric,
      null,
      '"48 1/32 x 96" cannot be read as a sheet size in millimetres: width x length, such as 1220 x 2440.',
    ],
    [
      "0 x 96",
      {},
      null,
      '"0 x 96" cannot be read as a sheet size in inches: width x length, such as 49 x 97.',
    ],
  ];
  for (const [text, settings, sheet, note] of cases) {
    assert.deepEqual(readSheetText(text, settings), sheet, text);
    assert.deepEqual(sheetTextReading(text, settings), { ok: sheet !== null, note }, text);
  }
  assert.deepEqual(sheetTextReading("  ", {}), { ok: true, note: "" });
  assert.deepEqual(sheetSideReading("", {}, 49), { ok: true, note: "Blank: 49 in." });
  assert.deepEqual(sheetSideReading("0", {}, 49), {
    ok: false,
    note: "A sheet size must be more than 0.",
  });
});

test("Start Building refuses a new sheet size it cannot read and keeps the job's", () => {
  const doc = freshDocument(fixedClock());
  const fields = { customer: "Lee", name: "Bath", material: "MDF", user: "", date: "" };
  const refused = startBuilding(doc, { ...fields, sheet: "full sheet" }, fixedClock());
  assert.equal(refused.ok, false);
  assert.match(refused.notice, /^"full sheet" cannot be read as a sheet size in inches/);
  assert.match(refused.notice, /The job's sheet size was not changed\.$/);
  assert.equal(doc.job.sheet, "49 x 97");
  assert.equal(doc.job.customer, "Lee");
  assert.equal(startBuilding(doc, { ...fields, sheet: "48 1/32 x 96" }, fixedClock()).ok, true);
  assert.equal(doc.job.sheet, "48 1/32 x 96");
  // A size the job already holds is taken as it is.
  doc.job.sheet = "5 x 10 ft";
  assert.equal(startBuilding(doc, { ...fields, sheet: "5 x 10 ft" }, fixedClock()).ok, true);
});
