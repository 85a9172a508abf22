import { test } from "node:test";
import assert from "node:assert/strict";
import { misreadCells, numberReading } from "../../src/engine/number-reading.js";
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
    ["12 in", false, 12, false, "Read as 12."],
    ["1e999", false, 0, false, "Read as 0: this row makes no pieces."],
    ["23 1/2", true, 23.5, true, ""],
    ["23-1/2", true, 23.5, true, ""],
    ["1/2", true, 0.5, true, ""],
    ["-23 1/2", true, -23.5, true, ""],
    ["23.5", true, 23.5, true, ""],
    ["3/0", true, 3, false, "Read as 3."],
    ["23 1/2 in", true, 23, false, "Read as 23."],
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

test("the production status counts the rows not read as typed", () => {
  const doc = freshDocument(fixedClock());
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
  doc.settings.fractionInput = true;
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
