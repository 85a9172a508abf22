import { test } from "node:test";
import assert from "node:assert/strict";
import {
  fractionsOn,
  misreadCells,
  numberReading,
  typedFractionText,
} from "../../src/engine/number-reading.js";
import { shopStatistics } from "../../src/engine/cut-list.js";
import { freshDocument } from "../../src/engine/job/defaults.js";
import { cutListRow, fixedClock } from "../support/fixtures.mjs";

const hint = " Turn on Fractions in sizes on the General tab of Settings to read 23 1/2 as 23.5.";

test("a size is read whole only when its whole text is one number", () => {
  const cases = [
    // text, fractions on, value, whole, note
    ["23.5", false, 23.5, true, ""],
    [" 24 ", false, 24, true, ""],
    ["", false, 0, true, ""],
    ["1e2", false, 100, true, ""],
    ["-5", false, -5, true, ""],
    ["12.", false, 12, true, ""],
    [".5", false, 0.5, true, ""],
    ["1.2.3", false, 1.2, false, "Read as 1.2."],
    ["9".repeat(400), false, 0, false, "Read as 0: this row makes no pieces."],
    ["23 1/2", false, 23, false, "Read as 23." + hint],
    ["23-1/2", false, 23, false, "Read as 23." + hint],
    ["1/2", false, 1, false, "Read as 1." + hint],
    ["abc", false, 0, false, "Read as 0: this row makes no pieces."],
    // An inch mark after a decimal is read with fractions off too: toNumber reads the same.
    ["12 in", false, 12, true, ""],
    ['23.5"', false, 23.5, true, ""],
    ['33 1/4"', false, 33, false, "Read as 33." + hint],
    ["600mm", false, 600, false, "Read as 600."],
    ["1e999", false, 0, false, "Read as 0: this row makes no pieces."],
    ["23 1/2", true, 23.5, true, ""],
    ["23-1/2", true, 23.5, true, ""],
    ["1/2", true, 0.5, true, ""],
    ["-23 1/2", true, -23.5, true, ""],
    ["23.5", true, 23.5, true, ""],
    ["3/0", true, 3, false, "Read as 3."],
    ['33 1/4"', true, 33.25, true, ""],
    ['1/2"', true, 0.5, true, ""],
    ["23 1/2 in", true, 23.5, true, ""],
    ["23-1/2 in", true, 23.5, true, ""],
    ["23 1/2in.", true, 23.5, true, ""],
    ["10 INCHES", true, 10, true, ""],
    ["5 3/8\u201d", true, 5.375, true, ""],
    ['23.5"', true, 23.5, true, ""],
    ["600mm", true, 600, false, "Read as 600."],
    ["600 mm", true, 600, false, "Read as 600."],
    ["23 1/2 ft", true, 23, false, "Read as 23."],
    ["2'", true, 2, false, "Read as 2."],
    ['"', true, 0, false, "Read as 0: this row makes no pieces."],
    ["in", true, 0, false, "Read as 0: this row makes no pieces."],
    ['1/2""', true, 1, false, "Read as 1."],
  ];
  for (const [text, fractions, value, whole, note] of cases) {
    assert.deepEqual(
      numberReading(text, { kind: "size", fractions }),
      { value, whole, note },
      text,
    );
  }
});

test("a quantity is read whole only as a count of one or more", () => {
  const cases = [
    ["4", 4, true],
    ["007", 7, true],
    ["9".repeat(400), 1, false],
    ["", 1, true],
    ["2.5", 2, false],
    ["3 pcs", 3, false],
    ["0", 1, false],
    ["-3", 1, false],
    ["1e9", 1, false],
  ];
  for (const [text, value, whole] of cases) {
    const reading = numberReading(text, { kind: "quantity" });
    assert.equal(reading.value, value, text);
    assert.equal(reading.whole, whole, text);
    assert.equal(reading.note, whole ? "" : `Read as ${value}.`, text);
  }
});

test("fractions are read unless the document turns them off", () => {
  assert.equal(fractionsOn(freshDocument(fixedClock()).settings), true);
  assert.equal(fractionsOn({}), true);
  assert.equal(fractionsOn(undefined), true);
  assert.equal(fractionsOn({ fractionInput: false }), false);
  assert.equal(fractionsOn({ fractionInput: true }), true);
});

test("a size typed as a fraction prints in sixty-fourths; any other prints as a decimal", () => {
  const cases = [
    // text, printed with fractions on (null: printed by fmt)
    ["33 3/16", "33 3/16"],
    ["33-6/32", "33 3/16"],
    ['33 1/4"', "33 1/4"],
    ["1/2 in", "1/2"],
    ["-5 1/4", "-5 1/4"],
    ["24 0/8", "24"],
    ["3/64", "3/64"],
    ["64/64", "1"],
    ["10 1/3", null],
    ["1/128", null],
    ["33.1875", null],
    ['33.25"', null],
    ["33", null],
    ["abc", null],
  ];
  for (const [text, printed] of cases) {
    assert.equal(typedFractionText(text, true), printed, text);
    assert.equal(typedFractionText(text, false), null, text);
  }
});

test("the production status counts the rows not read as typed", () => {
  const doc = freshDocument(fixedClock());
  doc.settings.fractionInput = false;
  doc.rows = [
    cutListRow({ width: "23 1/2", length: "1/2" }),
    cutListRow({ qty: "2 pcs" }),
    cutListRow(),
    cutListRow({ qty: "0" }),
  ];
  assert.deepEqual(
    misreadCells(doc.rows[0], doc.settings).map((cell) => cell.key),
    ["width", "length"],
  );
  assert.equal(shopStatistics(doc).productionStatus.title, "3 rows are not read as typed.");
  delete doc.settings.fractionInput;
  assert.equal(shopStatistics(doc).productionStatus.title, "2 rows are not read as typed.");
  doc.rows[1].qty = "2";
  assert.equal(shopStatistics(doc).productionStatus.title, "1 row is not read as typed.");
  doc.rows[3].qty = "";
  assert.deepEqual(shopStatistics(doc).productionStatus, {
    style: "ready",
    title: "Ready.",
    detail: "The cut list has valid parts.",
  });
});
