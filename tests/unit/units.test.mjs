import { test } from "node:test";
import assert from "node:assert/strict";
import { expandedRows, shopStatistics } from "../../src/engine/cut-list.js";
import { buildCamDxf } from "../../src/engine/dxf/cam-writer.js";
import { buildDxf } from "../../src/engine/dxf/writer.js";
import { rowDoubts } from "../../src/engine/doubtful-rows.js";
import { createEdit, redoSteps, undoSteps } from "../../src/engine/grid/edits.js";
import { defaultSettings, freshDocument } from "../../src/engine/job/defaults.js";
import { openJobFile } from "../../src/engine/job/job-file.js";
import { restoreDocument } from "../../src/engine/job/persistence.js";
import { loadSampleJob } from "../../src/engine/job/sample-job.js";
import {
  convertSheetText,
  convertSizeText,
  switchUnits,
} from "../../src/engine/job/unit-switch.js";
import { numberReading, sizeReading } from "../../src/engine/number-reading.js";
import { differsFromJobUnits, jobUnitsWarning } from "../../src/engine/parts/units.js";
import { bandingText, convertLength, jobUnits } from "../../src/engine/units.js";
import { cutListRow, fixedClock } from "../support/fixtures.mjs";

const metric = { units: "mm" };

test("lengths convert by 25.4 exactly; to inches, the nearest 1/64 where the quotient is no decimal", () => {
  const fromInches = [
    // inches, millimetres, inches again
    [1, 25.4, 1],
    [0.25, 6.35, 0.25],
    [14.75, 374.65, 14.75],
    [0.22, 5.588, 0.22],
    [1 / 64, 0.396875, 1 / 64],
    [0.001, 0.0254, 0.001],
    [-3.25, -82.55, -3.25],
    [0, 0, 0],
  ];
  for (const [inches, mm, back] of fromInches) {
    assert.equal(convertLength(inches, "in", "mm"), mm, `${inches} in`);
    assert.equal(convertLength(mm, "mm", "in"), back, `${mm} mm`);
  }
  const fromMillimetres = [
    // millimetres, inches, millimetres again
    [600, 23.625, 600.075],
    [1220, 48.03125, 1219.99375],
    [18, 0.703125, 17.859375],
    // Shorter than a sixty-fourth: full precision, never 0.
    [0.1, 0.1 / 25.4, 0.1],
    [-0.3, -0.3 / 25.4, -0.3],
  ];
  for (const [mm, inches, back] of fromMillimetres) {
    assert.equal(convertLength(mm, "mm", "in"), inches, `${mm} mm`);
    assert.equal(convertLength(inches, "in", "mm"), back, `${inches} in`);
  }
  // Every thousandth of an inch up to 100 in comes back exactly; so does every thousandth of
  // a millimetre below a sixty-fourth of an inch.
  for (let k = -1000; k <= 100000; k += 1) {
    const inches = k / 1000;
    assert.equal(convertLength(convertLength(inches, "in", "mm"), "mm", "in"), inches);
  }
  for (let k = 1; k < 397; k += 1) {
    const mm = k / 1000;
    assert.equal(convertLength(convertLength(mm, "mm", "in"), "in", "mm"), mm);
  }
  assert.equal(convertLength(12.3456, "mm", "mm"), 12.3456);
});

test("cell and sheet texts convert when they read whole, and are left alone otherwise", () => {
  const fractionsOff = { fractionInput: false };
  const cases = [
    // text, from, to, settings, converted text (null: left as typed)
    ["23 1/2", "in", "mm", {}, "596.9"],
    ['33 1/4"', "in", "mm", {}, "844.55"],
    ["0.001", "in", "mm", {}, "0.0254"],
    ["1/64", "in", "mm", {}, "0.396875"],
    ["0.1", "mm", "in", {}, String(0.1 / 25.4)],
    ["23.5 in", "in", "mm", {}, "596.9"],
    ["23 1/2", "in", "mm", fractionsOff, null],
    ["600", "mm", "in", {}, "23.625"],
    ["600 mm", "mm", "in", {}, "23.625"],
    ["1220", "mm", "in", {}, "48 1/32"],
    ["1220", "mm", "in", fractionsOff, "48.03125"],
    ["24 in", "mm", "in", {}, null],
    ["abc", "in", "mm", {}, null],
    ["1e307", "in", "mm", {}, null], // would be Infinity in millimetres
    ["  ", "in", "mm", {}, null],
  ];
  for (const [text, from, to, settings, expected] of cases) {
    assert.equal(convertSizeText(text, from, to, settings), expected, `${text} ${from}`);
  }
  const sheets = [
    ["49 x 97", "in", "mm", "1244.6 x 2463.8"],
    ["49X97", "in", "mm", "1244.6 x 2463.8"],
    ["1220 × 2440", "mm", "in", "48 1/32 x 96 1/16"],
    ["48 1/32 x 96 1/16", "in", "mm", "1219.99375 x 2439.9875"],
    ['48" x 96"', "in", "mm", "1219.2 x 2438.4"],
    ["1220 x 2440 mm", "mm", "in", "48 1/32 x 96 1/16"],
    ["48 x 0", "in", "mm", null],
    ["4x8 ft", "in", "mm", null],
    ["full sheet", "in", "mm", null],
  ];
  for (const [text, from, to, expected] of sheets) {
    assert.equal(convertSheetText(text, from, to), expected, text);
  }
});

test("millimetres are read as decimals with a mm mark; fractions and inch marks do not apply", () => {
  assert.equal(sizeReading(metric), "mm");
  assert.equal(sizeReading({}), true);
  assert.equal(jobUnits({ units: "MM " }), "mm");
  assert.equal(jobUnits({ units: "cm" }), "in");
  const cases = [
    // text, value, read whole
    ["600", 600, true],
    ["600 mm", 600, true],
    ["600mm", 600, true],
    ["23 1/2", 23, false],
    ['24"', 24, false],
    ["24 in", 24, false],
  ];
  for (const [text, value, whole] of cases) {
    const reading = numberReading(text, { kind: "size", fractions: sizeReading(metric) });
    assert.deepEqual([reading.value, reading.whole], [value, whole], text);
    // A fraction typed in a metric job gets no hint to turn fractions on.
    assert.ok(!reading.note.includes("Fractions"), text);
  }
  const doc = freshDocument(fixedClock());
  switchUnits(
    doc,
    "mm",
    createEdit(doc.rows, () => cutListRow()),
  );
  const reasons = (cells) => rowDoubts(cutListRow(cells), doc).map((doubt) => doubt.reason);
  assert.deepEqual(reasons({ width: "600", length: "30000" }), ["Length 30000 is over 25,000 mm"]);
  assert.deepEqual(reasons({ width: "600", length: "1200" }), []);
  assert.deepEqual(reasons({ width: "1300", length: "2440" }), [
    "is larger than its 1220 x 2440 sheet",
  ]);
});

test("banding is linear feet from inches and metres from millimetres", () => {
  const cases = [
    [565, 1, {}, "47.1 LF"],
    [565, 2, {}, "47.08 LF"],
    [14351, 1, metric, "14.4 m"],
    [14351, 2, metric, "14.35 m"],
    [0, 1, metric, "0.0 m"],
  ];
  for (const [total, decimals, settings, text] of cases) {
    assert.equal(bandingText(total, decimals, settings), text);
  }
});

// The sample job switched to millimetres, as a shop would do it from the General tab.
function metricSample() {
  const doc = freshDocument(fixedClock());
  loadSampleJob(doc, fixedClock());
  const edit = createEdit(doc.rows, () => cutListRow());
  const switched = switchUnits(doc, "mm", edit);
  return { doc, edit, switched };
}

test("switching a job with rows converts it, and its undo state puts every value back", () => {
  const { doc, edit, switched } = metricSample();
  const inches = freshDocument(fixedClock());
  loadSampleJob(inches, fixedClock());
  assert.deepEqual(
    doc.rows.slice(0, 4).map((row) => `${row.width} x ${row.length}`),
    ["374.65 x 762", "571.5 x 876.3", "609.6 x 876.3", "114.3 x 2438.4"],
  );
  assert.equal(doc.job.sheet, "1244.6 x 2463.8");
  assert.equal(doc.settings.defaultSheet, "1244.6 x 2463.8");
  assert.deepEqual(
    [doc.settings.dxfSpacing, doc.settings.dxfLabelMin, doc.settings.dxfLabelMax],
    [50.8, 5.588, 31.75],
  );
  const stats = shopStatistics(doc);
  assert.deepEqual([stats.edgeBanding, stats.sheets], ["14.4 m", 4]);

  undoSteps(doc.rows, edit.steps);
  switched.put(doc, switched.before);
  assert.deepEqual(doc.rows, inches.rows);
  assert.deepEqual(doc.settings, inches.settings);
  assert.deepEqual(doc.job, inches.job);
  redoSteps(doc.rows, edit.steps);
  switched.put(doc, switched.after);
  assert.equal(doc.settings.units, "mm");
  assert.equal(doc.rows[0].width, "374.65");

  // The same units again change nothing.
  assert.equal(
    switchUnits(
      doc,
      "mm",
      createEdit(doc.rows, () => cutListRow()),
    ),
    null,
  );
});

test("layout spacing and margin convert with rows, take metric defaults without, and stay absent when absent", () => {
  const cases = [
    // rows with data, settings before, settings after
    [
      true,
      { layoutSpacing: 0.25, layoutMargin: "0.5" },
      { layoutSpacing: 6.35, layoutMargin: "12.7" },
    ],
    [false, { layoutSpacing: 0.25, layoutMargin: "0.5" }, { layoutSpacing: 6, layoutMargin: "12" }],
    [false, { layoutSpacing: 0.3 }, { layoutSpacing: 7.62, layoutMargin: 12 }],
    // A stored document from before these settings.
    [true, { layoutSpacing: undefined, layoutMargin: undefined }, {}],
  ];
  for (const [withRows, before, after] of cases) {
    const doc = freshDocument(fixedClock());
    Object.assign(doc.settings, before);
    for (const [key, value] of Object.entries(before))
      if (value === undefined) delete doc.settings[key];
    if (withRows) doc.rows[0] = cutListRow();
    switchUnits(
      doc,
      "mm",
      createEdit(doc.rows, () => cutListRow()),
    );
    const keys = ["layoutSpacing", "layoutMargin"];
    const got = Object.fromEntries(
      keys.filter((key) => key in doc.settings).map((key) => [key, doc.settings[key]]),
    );
    assert.deepEqual(got, after, JSON.stringify(before));
  }
});

test("the notice names what took the new defaults apart from what was converted", () => {
  const doc = freshDocument(fixedClock());
  doc.settings.materials.push({ name: "Slab", width: 60, length: "144" });
  doc.settings.dxfSpacing = "3";
  doc.job.sheet = "5 x 10 ft";
  const { notice } = switchUnits(
    doc,
    "mm",
    createEdit(doc.rows, () => cutListRow()),
  );
  assert.equal(
    notice,
    "Units changed to millimetres. Metric defaults: the default sheet size, the sheet sizes " +
      "of White Melamine, Maple Plywood, Rift White Oak and MDF, the DXF label min size, the " +
      "DXF label max size, the bit or kerf width and the trim at sheet edges. Converted: the " +
      "sheet sizes of Slab and the spacing between parts. Left as typed, not read as sizes: " +
      'the job\'s sheet size "5 x 10 ft". Ctrl+Z changes it back.',
  );
  assert.deepEqual(doc.settings.materials[4], { name: "Slab", width: 1524, length: "3657.6" });
  assert.equal(doc.settings.dxfSpacing, "76.2");
  // A sheet text that is not two sizes is left as typed.
  assert.equal(doc.job.sheet, "5 x 10 ft");
});

test("a metric job's DXFs scale the label margins and row gap and declare millimetres", () => {
  const { doc } = metricSample();
  const doors = expandedRows(doc).slice(0, 4);
  const dxf = buildDxf(doors, doc.settings);
  // Second door: 762 long plus the 50.8 spacing; its label inset is 0.75 in as 19.05 mm.
  assert.ok(dxf.includes("\n10\n812.8\n20\n0\n30\n0\n11\n1574.8\n"));
  assert.ok(
    dxf.includes("0\nTEXT\n8\nTEXT\n10\n19.05\n20\n260.35\n30\n0\n40\n31.75\n1\nUpper Door\n"),
  );
  const header = (settings) => {
    const text = buildCamDxf(doors, settings);
    return text.slice(text.indexOf("$INSUNITS"), text.indexOf("$EXTMIN"));
  };
  assert.equal(header(doc.settings), "$INSUNITS\n70\n4\n9\n$MEASUREMENT\n70\n1\n9\n");
  assert.equal(header(defaultSettings()), "$INSUNITS\n70\n1\n9\n$MEASUREMENT\n70\n0\n9\n");
});

test("a sample job loaded into a metric job comes in millimetres", () => {
  const doc = freshDocument(fixedClock());
  switchUnits(
    doc,
    "mm",
    createEdit(doc.rows, () => cutListRow()),
  );
  loadSampleJob(doc, fixedClock());
  assert.equal(doc.job.sheet, "1244.6 x 2463.8");
  assert.deepEqual(
    [doc.rows[0].width, doc.rows[0].length, doc.rows[3].length],
    ["374.65", "762", "2438.4"],
  );
  // Metric default sheets: two White Melamine sheets, one each for the other two.
  assert.equal(shopStatistics(doc).sheets, 4);
});

test("Part Library drawings in units other than the job's are named", () => {
  const part = (partNumber, units) => ({ partNumber, part: { partNumber, units } });
  const rows = [part("SIDE", "mm"), part("DOOR", "in"), part("JIG", ""), part("SIDE", "mm")];
  assert.equal(jobUnitsWarning(rows, {}), " Not drawn in this job's inches: SIDE (mm).");
  assert.equal(jobUnitsWarning(rows, metric), " Not drawn in this job's millimetres: DOOR (in).");
  assert.equal(jobUnitsWarning([part("JIG", "")], metric), "");
  assert.equal(differsFromJobUnits({ units: "ft" }, metric), true);
});

test("a metric job file or stored document missing settings takes the metric defaults", () => {
  const file = JSON.stringify({
    job: { customer: "A", name: "B" },
    rows: [],
    settings: { units: "mm", dxfSpacing: "40" },
  });
  const opened = openJobFile(file).state;
  const restored = restoreDocument({ settings: { units: "mm", dxfSpacing: "40" } });
  for (const doc of [opened, restored]) {
    assert.equal(doc.settings.units, "mm");
    assert.equal(doc.settings.defaultSheet, "1220 x 2440");
    assert.deepEqual(doc.settings.materials[0], {
      name: "White Melamine",
      width: 1220,
      length: 2440,
    });
    assert.deepEqual(
      [doc.settings.dxfSpacing, doc.settings.dxfLabelMin, doc.settings.dxfLabelMax],
      ["40", 5.5, 32],
    );
  }
  assert.equal(restored.job.sheet, "1220 x 2440");
  // Without units, an older file is in inches with the inch defaults.
  const older = openJobFile(JSON.stringify({ rows: [], settings: {} })).state;
  assert.deepEqual(older.settings, { ...defaultSettings(), saveEachBuild: false });
});
