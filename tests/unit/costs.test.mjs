// What a job costs: money read and written to the cent, and the cost figures of small jobs
// worked out by hand, as a table.
import { test } from "node:test";
import assert from "node:assert/strict";
import { costReportLines, costsSet, jobCosts } from "../../src/engine/costs.js";
import { pieceRuns } from "../../src/engine/cut-list.js";
import { freshDocument } from "../../src/engine/job/defaults.js";
import { markupOf, moneyText, readCents } from "../../src/engine/money.js";
import { cutListRow, fixedClock } from "../support/fixtures.mjs";

test("prices are read to the cent from their text, and sums written with the shop's symbol", () => {
  const readings = [
    ["12.50", 1250],
    ["$1,234.5", 123450],
    ["7", 700],
    [".05", 5],
    ["0.10", 10],
    // A third decimal is not a cent: it is dropped, never rounded into a binary fraction.
    ["2.999", 299],
    ["", null],
    ["  ", null],
    ["abc", null],
    ["-3", null],
    ["1.2.3", null],
  ];
  for (const [text, cents] of readings) assert.equal(readCents(text), cents, text);
  assert.equal(moneyText(123456789), "$1,234,567.89");
  assert.equal(moneyText(5, "€"), "€0.05");
  assert.equal(moneyText(150000, " kr"), "1,500.00 kr");
  // Half a cent of markup rounds up, and ten lines of 10 cents are exactly a dollar.
  assert.equal(markupOf(1001, 5000), 501);
  assert.equal(
    Array(10)
      .fill(readCents("0.10"))
      .reduce((a, b) => a + b),
    100,
  );
});

// A job of MDF pieces in inches: `rows` the cut list, `sheets` as the layout lays them out
// ({ size } or { offcut }, each 49 x 97 unless given), `settings` and `mdf` what is priced.
function costed({ rows, sheets = null, settings = {}, mdf = {} }) {
  const doc = freshDocument(fixedClock());
  Object.assign(doc.settings, settings);
  doc.settings.materials = [{ name: "MDF", width: 49, length: 97, ...mdf }];
  doc.rows = rows.map(cutListRow);
  const pieces = pieceRuns(doc).flatMap(({ piece, quantity }) => Array(quantity).fill(piece));
  const laid = sheets?.map((sheet) => ({
    material: "MDF",
    width: 49,
    length: 97,
    ...sheet,
    placed: (sheet.pieces ?? []).map((index) => ({ piece: pieces[index], x: 0, y: 0 })),
  }));
  const groups = [{ name: "MDF", pieces, ...(laid ? { sheets: laid } : {}) }];
  return jobCosts(doc, groups);
}

test("the cost figures of small jobs, line by line and in total", () => {
  const twoBySheet = [{ width: "12", length: "24", qty: "2" }];
  const cases = [
    {
      name: "no price anywhere: no costs at all",
      job: { rows: twoBySheet, sheets: [{ size: 0 }] },
      total: null,
    },
    {
      name: "two sheets of one priced size",
      job: { rows: twoBySheet, sheets: [{ size: 0 }, { size: 0 }], mdf: { price: "42.10" } },
      sheets: 8420,
      total: 8420,
    },
    {
      name: "a second size with its own price, and an offcut of a quarter of the first",
      job: {
        rows: twoBySheet,
        sheets: [
          { size: 1, width: 61, length: 121 },
          { offcut: "K-7", width: 24.5, length: 48.5 },
        ],
        mdf: { price: "40", moreSheets: [{ width: 61, length: 121, price: "65.55" }] },
      },
      sheets: 6555 + 1000,
      total: 7555,
    },
    {
      name: "rows without layouts: sheets estimated by area on the first size",
      job: { rows: [{ width: "40", length: "90", qty: "3" }], mdf: { price: "30" } },
      sheets: 9000,
      total: 9000,
    },
    {
      // 12 + 24 inches each = 3 ft; the door rate wins over the material's, which wins over the shop's.
      name: "banding by type preset, by material and by shop rate",
      job: {
        rows: [
          { width: "12", length: "24", front: "X", left: "X", type: "Door" },
          { width: "12", length: "24", front: "X", left: "X" },
        ],
        settings: { bandingPrice: "9", bandingPriceDoor: "0.35" },
        mdf: { bandingPrice: "0.20" },
      },
      banding: [105, 60],
      total: 165,
    },
    {
      // Router: round each 12 x 24 piece, 6 ft; a panel saw's cut makes two edges: 3 ft.
      name: "cutting per foot of cut and handling per sheet, then a 12.5% markup",
      job: {
        rows: twoBySheet,
        sheets: [{ size: 0, pieces: [0, 1] }],
        settings: { cutPrice: "0.50", sheetHandlingPrice: "2.25", markupPercent: "12.5" },
      },
      cutting: 600,
      handling: 225,
      total: 825 + 103,
    },
    {
      name: "a panel saw cuts half the length",
      job: {
        rows: twoBySheet,
        sheets: [{ size: 0, pieces: [0, 1] }],
        settings: { cutPrice: "0.50", layoutCuts: "guillotine" },
      },
      cutting: 300,
      total: 300,
    },
    {
      // The saw's own cuts, trims included, as the report and cutting list give them: 10 ft.
      name: "a sheet cut in stages is charged for its cuts",
      job: {
        rows: twoBySheet,
        sheets: [{ size: 0, pieces: [0, 1], cutFigures: { count: 6, length: 120 } }],
        settings: { cutPrice: "0.50", layoutCuts: "guillotine" },
      },
      cutting: 500,
      total: 500,
    },
  ];
  for (const entry of cases) {
    const costs = costed(entry.job);
    if (entry.total === null) {
      assert.equal(costs, null, entry.name);
      continue;
    }
    assert.equal(costs.total, entry.total, entry.name);
    if (entry.sheets !== undefined) assert.equal(costs.sheetsCents, entry.sheets, entry.name);
    if (entry.banding) {
      assert.deepEqual(
        costs.banding.map((line) => line.cents),
        entry.banding,
        entry.name,
      );
    }
    if (entry.cutting !== undefined) assert.equal(costs.cutting.cents, entry.cutting, entry.name);
    if (entry.handling !== undefined)
      assert.equal(costs.handling.cents, entry.handling, entry.name);
    // The total is the sum of what the report lists.
    const listed =
      costs.sheetsCents +
      costs.banding.reduce((sum, line) => sum + line.cents, 0) +
      (costs.cutting?.cents ?? 0) +
      (costs.handling?.cents ?? 0) +
      costs.markup;
    assert.equal(listed, costs.total, entry.name);
  }
});

test("the report's cost section names each line and ends in the job's total", () => {
  const costs = costed({
    rows: [{ width: "12", length: "24", qty: "2", front: "X" }],
    sheets: [{ size: 0 }, { offcut: "K-7", width: 24.5, length: 48.5 }],
    settings: { bandingPrice: "0.40", markupPercent: "10", currencySymbol: "€" },
    mdf: { price: "40", thickness: "3/4" },
  });
  assert.deepEqual(costReportLines(costs), [
    "",
    "Costs",
    "MDF: 1 x 49 x 97 in sheet, 3/4 @ €40.00 = €40.00",
    "MDF: 1 x Offcut K-7 (24.5 x 48.5 in) @ €10.00 = €10.00",
    "Sheets: €50.00",
    "Edge banding: 4.00 LF @ €0.40 = €1.60",
    "Subtotal: €51.60",
    "Markup 10%: €5.16",
    "Job Total: €56.76",
  ]);
  assert.equal(costsSet(freshDocument(fixedClock())), false);
});
