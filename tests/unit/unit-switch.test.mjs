import { test } from "node:test";
import assert from "node:assert/strict";
import { expandedRows } from "../../src/engine/cut-list.js";
import { createEdit, redoSteps, undoSteps } from "../../src/engine/grid/edits.js";
import { defaultSettings, freshDocument } from "../../src/engine/job/defaults.js";
import { jobFileText, openJobFile } from "../../src/engine/job/job-file.js";
import { MEMO_MEMBER, switchUnits } from "../../src/engine/job/unit-switch.js";
import { cutListRow, fixedClock } from "../support/fixtures.mjs";

function switchTo(doc, units) {
  const edit = createEdit(doc.rows, () => cutListRow());
  return { edit, switched: switchUnits(doc, units, edit) };
}

// What a round trip must give back: everything but the memo of the last switch.
function content(doc) {
  const copy = JSON.parse(JSON.stringify(doc));
  delete copy[MEMO_MEMBER];
  return copy;
}

// A job in `units` with its sizes typed as shops type them, and its settings and sheets too.
function typedJob(units, sizes, settings = {}) {
  const doc = freshDocument(fixedClock());
  if (units === "mm") Object.assign(doc.settings, defaultSettings("mm"));
  sizes.forEach(([width, length], index) => {
    doc.rows[index] = cutListRow({ part: `P${index}`, width, length });
  });
  Object.assign(doc.settings, settings);
  return doc;
}

test("in → mm → in and mm → in → mm give every cell, sheet and setting back as typed", () => {
  const cases = [
    [
      "in",
      "mm",
      [
        ["23 1/2", "30 1/4"],
        ['14 3/4"', "0.001"],
        ["0.25", "23-1/2"],
        ["1/64", "96 in"],
        ["abc", "12.3456"],
      ],
      {
        layoutMargin: "1/2",
        layoutSpacing: 0.25,
        dxfSpacing: "2 1/2",
        defaultSheet: "48 1/32 x 96 1/16",
        materials: [{ name: "Birch", width: "48 1/32", length: 96.0625 }],
      },
    ],
    [
      "mm",
      "in",
      [
        ["600", "1220"],
        ["18", "0.1"],
        ["596.9 mm", "2440"],
        ["12.7", "abc"],
      ],
      {
        layoutMargin: "12",
        layoutSpacing: 6,
        dxfSpacing: "50",
        defaultSheet: "1220 x 2440",
        materials: [{ name: "Birch", width: "1220", length: 2440 }],
      },
    ],
  ];
  for (const [from, to, sizes, settings] of cases) {
    const doc = typedJob(from, sizes, settings);
    doc.job.sheet = doc.settings.defaultSheet;
    const before = content(doc);
    switchTo(doc, to);
    assert.equal(doc.settings.units, to);
    switchTo(doc, from);
    assert.deepEqual(content(doc), before, `${from} → ${to} → ${from}`);
    // And a second round trip, from the memo the way back left.
    switchTo(doc, to);
    switchTo(doc, from);
    assert.deepEqual(content(doc), before, `twice ${from} → ${to} → ${from}`);
  }
});

test("converted values: exact to millimetres, tiny sizes kept, sheet texts with fractions", () => {
  const doc = typedJob(
    "in",
    [
      ["0.25", "0.001"],
      ["48 1/32", "14.75"],
    ],
    { layoutSpacing: 0.25, layoutMargin: "1/2", defaultSheet: "48 1/32 x 96 1/16" },
  );
  doc.job.sheet = "48 x 96";
  switchTo(doc, "mm");
  assert.deepEqual(
    doc.rows.slice(0, 2).map((row) => [row.width, row.length]),
    [
      ["6.35", "0.0254"],
      ["1219.99375", "374.65"],
    ],
  );
  assert.deepEqual(
    [doc.settings.layoutSpacing, doc.settings.layoutMargin, doc.settings.defaultSheet],
    [6.35, "12.7", "1219.99375 x 2439.9875"],
  );
  assert.equal(doc.job.sheet, "1219.2 x 2438.4");
  // 0.0254 mm still makes its piece.
  assert.equal(expandedRows(doc)[0].length, 0.0254);

  const metric = typedJob("mm", [["0.1", "600"]]);
  switchTo(metric, "in");
  assert.deepEqual([metric.rows[0].width, metric.rows[0].length], [String(0.1 / 25.4), "23.625"]);
});

test("a size edited between two switches is converted as it now is; the others come back as typed", () => {
  const doc = typedJob("mm", [
    ["600", "1220"],
    ["18", "300"],
  ]);
  doc.settings.layoutMargin = "12";
  switchTo(doc, "in");
  assert.deepEqual([doc.rows[0].width, doc.settings.layoutMargin], ["23.625", "15/32"]);
  doc.rows[0].width = "24";
  doc.settings.layoutMargin = "1/2";
  switchTo(doc, "mm");
  assert.deepEqual(
    doc.rows.slice(0, 2).map((row) => [row.width, row.length]),
    [
      ["609.6", "1220"],
      ["18", "300"],
    ],
  );
  assert.equal(doc.settings.layoutMargin, "12.7");
});

test("Ctrl+Z takes one switch back with its memo; a job file keeps the memo and reads as before", () => {
  const doc = typedJob("mm", [["600", "1220"]]);
  const original = content(doc);
  switchTo(doc, "in");
  const { edit, switched } = switchTo(doc, "mm");
  assert.deepEqual(content(doc), original);
  // Undo the way back: inches, and the memo that brings the millimetres back.
  undoSteps(doc.rows, edit.steps);
  switched.put(doc, switched.before);
  assert.equal(doc.rows[0].width, "23.625");
  assert.deepEqual(doc[MEMO_MEMBER].from, "mm");
  redoSteps(doc.rows, edit.steps);
  switched.put(doc, switched.after);
  assert.deepEqual(content(doc), original);

  // Saved in inches and opened again, the job still switches back as typed.
  switchTo(doc, "in");
  const opened = openJobFile(jobFileText(doc)).state;
  switchTo(opened, "mm");
  assert.deepEqual([opened.rows[0].width, opened.rows[0].length], ["600", "1220"]);
  // A job never switched writes no memo, so its file is as it was.
  assert.ok(!jobFileText(freshDocument(fixedClock())).includes(MEMO_MEMBER));
  // A memo of another shape (edited by hand) is ignored: the values convert as they are.
  const odd = typedJob("in", [["1", "2"]]);
  odd[MEMO_MEMBER] = { from: "mm", to: "in", cells: { 0: { width: [{}, "1"] } }, values: [] };
  switchTo(odd, "mm");
  assert.deepEqual([odd.rows[0].width, odd.rows[0].length], ["25.4", "50.8"]);
});

test("the notice names every converted thing and what was left as typed", () => {
  const doc = typedJob("in", [["23 1/2", "abc"]], {
    materials: [
      { name: "Birch", width: 49, length: 97 },
      { name: "Slab", width: "5 ft", length: 144 },
    ],
  });
  doc.job.sheet = "full sheet";
  const { switched } = switchTo(doc, "mm");
  assert.equal(
    switched.notice,
    "Units changed to millimetres. Converted: 1 size in 1 row, the default sheet size, the " +
      "sheet sizes of Birch, the spacing between parts, the DXF label min size, the DXF label " +
      "max size, the bit or kerf width and the trim at sheet edges. Left as typed, not read as " +
      'sizes: 1 size in 1 row, the job\'s sheet size "full sheet" and the sheet sizes of Slab. ' +
      "Ctrl+Z changes it back.",
  );
});
