// What the build panel lists: every doubt of a doubtful build, every reason of a refused one,
// each on its row and cells, and what is left once some of them are fixed.
import { test } from "node:test";
import assert from "node:assert/strict";
import {
  conversions,
  convertAllLabel,
  currentEntries,
  doubtfulEntries,
  doubtfulPanel,
  entryTarget,
  refusalEntries,
} from "../../src/engine/build-stops.js";
import { freshDocument } from "../../src/engine/job/defaults.js";
import { cutListRow, fixedClock } from "../support/fixtures.mjs";

function job(rows, settings = {}) {
  const doc = freshDocument(fixedClock());
  Object.assign(doc.settings, settings);
  doc.rows = rows.map((cells) => cutListRow(cells));
  return doc;
}

const listed = (entries) => entries.map((item) => [item.row, item.keys, item.text]);

test("a doubtful build lists every doubt of every row, each on its cell", () => {
  const doc = job([
    {},
    { qty: "two", width: "600mm" },
    {},
    { material: "Walnut", width: "50", length: "98" },
  ]);
  const entries = doubtfulEntries(doc);
  assert.deepEqual(listed(entries), [
    [1, ["qty"], 'Row 2 Qty "two" is read as 1'],
    [
      1,
      ["width"],
      'Row 2 Width "600mm" is in millimetres but the job is in inches: read as 600 in (600 mm is 23 5/8 in)',
    ],
    [3, ["material"], 'Row 4 Material "Walnut" is not in the materials list'],
    [3, ["width", "length"], "Row 4 is larger than its 49 x 97 sheet"],
  ]);
  assert.equal(doubtfulPanel(entries).heading, "2 rows may not build as typed");
  assert.deepEqual(entries.map(entryTarget), [
    { row: 1, col: 3 },
    { row: 1, col: 4 },
    { row: 3, col: 1 },
    { row: 3, col: 4 },
  ]);
  assert.deepEqual(conversions(entries), [{ row: 1, key: "width", text: "23 5/8" }]);
  assert.equal(convertAllLabel(2, "in"), "Convert 2 sizes to inches");
  assert.equal(convertAllLabel(1, "mm"), "Convert 1 size to millimetres");
});

test("a refused layout lists every piece that does not fit and every unreadable sheet", () => {
  const doc = job(
    [
      { part: "Gable", material: "White Melamine", width: "30", length: "100" },
      { part: "Top", material: "White Melamine", width: "24", length: "48", qty: "3" },
      { part: "Panel", material: "White Melamine", width: "600", length: "20", qty: "2" },
      { part: "Back", material: "MDF", width: "10", length: "10" },
      { part: "Side", material: "MDF", width: "10", length: "10" },
    ],
    { sheetLayouts: true },
  );
  doc.settings.materials.find((m) => m.name === "MDF").width = "wide";
  assert.deepEqual(listed(refusalEntries(doc)), [
    [
      0,
      ["width", "length"],
      "Row 1 (Gable 30 x 100) does not fit on a White Melamine sheet: the usable size is 48 x 96 after the 0.5 trim.",
    ],
    [
      2,
      ["width", "length"],
      "Row 3 (Panel 600 x 20) does not fit on a White Melamine sheet: the usable size is 48 x 96 after the 0.5 trim.",
    ],
    [
      3,
      ["material"],
      "The sheet size of MDF cannot be read (wide x 97); set its width and length in Settings.",
    ],
  ]);
  // Fixed ones are gone; with sheet layouts off nothing refuses these rows.
  doc.rows[0].length = "90";
  doc.settings.materials.find((m) => m.name === "MDF").width = 49;
  assert.deepEqual(
    currentEntries("refused", doc).map((item) => item.row),
    [2],
  );
  doc.settings.sheetLayouts = false;
  assert.deepEqual(refusalEntries(doc), []);
});

test("too many pieces names the row with the largest quantity; no pieces names nothing", () => {
  const doc = job([{ qty: "10" }, { qty: "60000" }]);
  const [entry] = refusalEntries(doc);
  assert.equal(entry.row, 1);
  assert.deepEqual(entry.keys, ["qty"]);
  assert.match(entry.text, /^This cut list makes 60,010 pieces; .* Row 2 \(P\)/);
  assert.deepEqual(refusalEntries(job([{ width: "" }])), []);
});
