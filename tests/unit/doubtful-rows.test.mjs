import { test } from "node:test";
import assert from "node:assert/strict";
import { rowDoubts } from "../../src/engine/doubtful-rows.js";
import { freshDocument } from "../../src/engine/job/defaults.js";
import { cutListRow, fixedClock } from "../support/fixtures.mjs";

function shop(settings = {}) {
  const doc = freshDocument(fixedClock());
  Object.assign(doc.settings, settings);
  doc.settings.materials.push({ name: "Slab", width: 60, length: 144 });
  return doc;
}

test("each kind of doubtful row is named with its reason on the cell it concerns", () => {
  const cases = [
    // cells, the doubts as [cell keys, reason]
    [{ width: "23 1/2 ft" }, [[["width"], 'Width "23 1/2 ft" is read as 23']]],
    [{ qty: "two" }, [[["qty"], 'Qty "two" is read as 1']]],
    [{ qty: "1.5" }, [[["qty"], 'Qty "1.5" is read as 1']]],
    [{ qty: "0" }, [[["qty"], 'Qty "0" is read as 1']]],
    [{ width: "-5" }, [[["width"], "Width -5 is negative"]]],
    [{ length: "", qty: "2" }, [[["length"], "Length is empty but Qty is 2"]]],
    [{ width: "0", qty: "2" }, [[["width"], "Width is 0 but Qty is 2"]]],
    [{ length: "1000000" }, [[["length"], "Length 1000000 is over 1,000 in"]]],
    [{ width: "50", length: "98" }, [[["width", "length"], "is larger than its 49 x 97 sheet"]]],
    [{ material: "Walnut" }, [[["material"], 'Material "Walnut" is not in the materials list']]],
    // A material outside the list is still sized as the 49 x 97 fallback sheet.
    [
      { material: "Walnut", width: "49", length: "98" },
      [
        [["material"], 'Material "Walnut" is not in the materials list'],
        [["width", "length"], "is larger than its 49 x 97 sheet"],
      ],
    ],
    [
      { qty: "x", width: "-1", length: "abc" },
      [
        [["qty"], 'Qty "x" is read as 1'],
        [["width"], "Width -1 is negative"],
        [["length"], 'Length "abc" is read as 0'],
      ],
    ],
    // Rows that build as typed.
    [{ width: "97", length: "49" }, []],
    [{ width: "23 1/2", length: '33 1/4"' }, []],
    [{ width: "23.5 in", length: "96 inches" }, []],
    [{ material: "Slab", width: "59", length: "143" }, []],
    [{ qty: "", width: "24", length: "" }, []],
    [{ part: "", qty: "", width: "", length: "" }, []],
    [
      { part: "Heading", qty: "", width: "", length: "", material: "Nowhere" },
      [[["material"], 'Material "Nowhere" is not in the materials list']],
    ],
  ];
  const doc = shop();
  for (const [cells, expected] of cases) {
    const doubts = rowDoubts(cutListRow(cells), doc);
    assert.deepEqual(
      doubts.map((doubt) => [doubt.keys, doubt.reason]),
      expected,
      JSON.stringify(cells),
    );
  }
  // A blank row (a material and nothing else) is never doubtful, whatever its material.
  assert.deepEqual(rowDoubts({ material: "Nowhere" }, doc), []);
});

test("with fractions off, a typed fraction is doubtful and its tooltip names the switch", () => {
  const doc = shop({ fractionInput: false });
  const [doubt] = rowDoubts(cutListRow({ width: "23 1/2" }), doc);
  assert.equal(doubt.reason, 'Width "23 1/2" is read as 23');
  assert.equal(
    doubt.title,
    'Width "23 1/2" is read as 23. Turn on Fractions in sizes on the General tab of Settings to read 23 1/2 as 23.5.',
  );
  assert.deepEqual(rowDoubts(cutListRow({ width: "23.5" }), doc), []);
});

test("a size typed in the other unit names both units and its text in the job's units", () => {
  const metric = shop({ units: "mm" });
  const cases = [
    // document, cells, the doubt's reason, the text a conversion writes
    [
      shop(),
      { width: "600mm" },
      'Width "600mm" is in millimetres but the job is in inches: read as 600 in (600 mm is 23 5/8 in)',
      "23 5/8",
    ],
    [
      shop({ fractionInput: false }),
      { width: "600 mm" },
      'Width "600 mm" is in millimetres but the job is in inches: read as 600 in (600 mm is 23.625 in)',
      "23.625",
    ],
    [
      metric,
      { length: '24"' },
      'Length "24"" is in inches but the job is in millimetres: read as 24 mm (24 in is 609.6 mm)',
      "609.6",
    ],
    [
      metric,
      { length: "23 1/2 in" },
      'Length "23 1/2 in" is in inches but the job is in millimetres: read as 23 mm (23.5 in is 596.9 mm)',
      "596.9",
    ],
  ];
  for (const [doc, cells, reason, text] of cases) {
    const [doubt] = rowDoubts(cutListRow({ width: "30", length: "40", ...cells }), doc);
    assert.equal(doubt.reason, reason);
    assert.equal(doubt.title, `${reason}. Build CNC Files offers to convert it.`);
    assert.deepEqual(doubt.convert, {
      key: Object.keys(cells)[0],
      text,
      units: doc.settings.units ?? "in",
    });
  }
  // The job's own mark, and a text that names no unit, offer no conversion.
  for (const [doc, width] of [
    [shop(), '23 1/2"'],
    [metric, "600mm"],
    [shop(), "600 ft"],
  ]) {
    const doubts = rowDoubts(cutListRow({ width, length: "30" }), doc);
    assert.ok(
      doubts.every((doubt) => !doubt.convert),
      width,
    );
  }
});
