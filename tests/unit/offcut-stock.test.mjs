// Stock of several sizes and offcuts in the sheet layouts: what the engine is asked, which
// offcut each sheet is, the leftovers kept from a sheet, and what the report says of them.
import { test } from "node:test";
import assert from "node:assert/strict";
import { pieceRuns } from "../../src/engine/cut-list.js";
import { freshDocument } from "../../src/engine/job/defaults.js";
import { switchUnits } from "../../src/engine/job/unit-switch.js";
import {
  keptAnswer,
  requestBasis,
  sheetLayoutRequests,
  sheetPackageLayout,
} from "../../src/engine/layout/sheet-layout.js";
import { buildPackage } from "../../src/engine/package.js";
import { packageLeftovers, sheetLeftovers } from "../../src/engine/stock/offcut-leftovers.js";
import {
  keptWithOffcuts,
  offcutStock,
  requestWithOffcuts,
} from "../../src/engine/stock/offcut-stock.js";
import { cutListRow, fixedClock } from "../support/fixtures.mjs";

function job(material, rows = [{ width: "12", length: "24", qty: "2" }]) {
  const doc = freshDocument(fixedClock());
  Object.assign(doc.settings, { sheetLayouts: true, layoutMargin: 0.5, layoutSpacing: 0.25 });
  doc.settings.materials = [{ name: "MDF", width: 49, length: 97, ...material }];
  doc.rows = rows.map(cutListRow);
  return doc;
}

function onlyRequest(doc) {
  const asked = sheetLayoutRequests(doc, pieceRuns(doc));
  assert.equal(asked.ok, true, asked.notice);
  assert.equal(asked.requests.length, 1);
  return asked.requests[0].request;
}

test("every size goes to the engine, with prices only when the material has any", () => {
  const cases = [
    [{}, [{ width: 49, length: 97 }]],
    [
      { moreSheets: [{ width: 61, length: 121 }] },
      [
        { width: 49, length: 97 },
        { width: 61, length: 121 },
      ],
    ],
    [
      {
        price: "40",
        moreSheets: [
          { width: 61, length: 121, price: "65.55" },
          { width: 30, length: 60 },
        ],
      },
      [
        { width: 49, length: 97, price: 40 },
        { width: 61, length: 121, price: 65.55 },
        { width: 30, length: 60 },
      ],
    ],
  ];
  for (const [material, sheets] of cases)
    assert.deepEqual(onlyRequest(job(material)).sheets, sheets);
});

test("a piece is refused only when no size holds it, and an unread extra size is named", () => {
  const big = [{ width: "55", length: "100" }];
  assert.equal(sheetLayoutRequests(job({}, big), pieceRuns(job({}, big))).ok, false);
  const larger = job({ moreSheets: [{ width: 61, length: 121 }] }, big);
  assert.equal(sheetLayoutRequests(larger, pieceRuns(larger)).ok, true);
  const unread = job({ moreSheets: [{ width: "wide", length: 121 }] });
  const asked = sheetLayoutRequests(unread, pieceRuns(unread));
  assert.equal(asked.ok, false);
  assert.match(asked.notice, /^Sheet size 2 of MDF cannot be read \(wide x 121\)/);
});

test("offcuts go first as limited stock, each sheet knows its offcut's code, and the package stays current when the inventory changes", () => {
  const doc = job({ price: "40", grain: true, offcutMinWidth: "12", offcutMinLength: "24" });
  const request = onlyRequest(doc);
  const inventory = [
    { code: "K-1", material: "MDF", width: 20, length: 30, grain: "length" },
    { code: "K-2", material: "MDF", width: 30, length: 20, grain: "width" },
    { code: "K-3", material: "Oak", width: 20, length: 30, grain: "none" },
    { code: "K-4", material: "MDF", width: 25, length: 40, grain: "none" },
  ];
  const stock = offcutStock(inventory, "MDF");
  // K-2's grain runs across it: turned, it is the same stock as K-1.
  assert.deepEqual(stock, [
    { width: 20, length: 30, codes: ["K-1", "K-2"] },
    { width: 25, length: 40, codes: ["K-4"] },
  ]);
  const full = requestWithOffcuts(request, stock);
  assert.deepEqual(full.sheets.slice(0, 3), [
    { width: 20, length: 30, quantity: 2, price: 0 },
    { width: 25, length: 40, quantity: 1, price: 0 },
    { width: 49, length: 97, price: 40 },
  ]);
  // Without prices the sheets are costed by their area, so the offcuts, which cost nothing,
  // still go first; a size without a price takes the rate of the priced one.
  const unpriced = {
    ...request,
    sheets: [
      { width: 49, length: 97 },
      { width: 61, length: 121 },
    ],
  };
  assert.deepEqual(requestWithOffcuts(unpriced, stock.slice(1)).sheets, [
    { width: 25, length: 40, quantity: 1, price: 0 },
    { width: 49, length: 97, price: 4753 },
    { width: 61, length: 121, price: 7381 },
  ]);
  const halfPriced = {
    ...request,
    sheets: [
      { width: 10, length: 10, price: 5 },
      { width: 20, length: 10 },
    ],
  };
  assert.deepEqual(requestWithOffcuts(halfPriced, stock.slice(1)).sheets.slice(1), [
    { width: 10, length: 10, price: 5 },
    { width: 20, length: 10, price: 10 },
  ]);
  const placement = (x) => ({ id: "0", x, y: 0.5, width: 12, length: 24, rotated: false });
  const answer = {
    sheets: [
      { stock: 0, width: 20, length: 30, usedAreaRatio: 0.48, placements: [placement(0.5)] },
      { stock: 2, width: 49, length: 97, usedAreaRatio: 0.06, placements: [placement(0.5)] },
    ],
  };
  const kept = keptWithOffcuts(request, keptAnswer(full, answer), stock);
  assert.equal(kept.basis, requestBasis(request));
  const layout = sheetPackageLayout(doc, pieceRuns(doc), [kept]);
  const [offcutSheet, newSheet] = layout.files.map((file) => file.sheet);
  assert.equal(offcutSheet.offcut, "K-1");
  assert.equal(offcutSheet.label, "MDF · Sheet 1 of 2 (offcut K-1)");
  assert.equal(newSheet.size, 0);
  // The full sheet leaves leftovers of at least 12 x 24; the 20 x 30 offcut, less its trim and
  // the piece, none.
  assert.deepEqual(offcutSheet.leftovers, []);
  const leftovers = packageLeftovers(layout.files);
  assert.ok(leftovers.length >= 1);
  for (const leftover of leftovers) {
    assert.equal(leftover.material, "MDF");
    assert.equal(leftover.grain, "length");
    assert.equal(leftover.sheet, 2);
    assert.ok(Math.min(leftover.width, leftover.length) >= 12);
    assert.ok(Math.max(leftover.width, leftover.length) >= 24);
  }
  const report = buildPackage(doc, [kept]).report;
  assert.match(report, /\n {2}1 x 49 x 97\n {2}1 offcut: K-1 \(20 x 30\)\n/);
  assert.match(report, /MDF: 1 x Offcut K-1 \(20 x 30 in\) @ \$5\.05 = \$5\.05/);
});

test("a sheet's leftovers lie within its trim, clear of every piece and its kerf, and never overlap", () => {
  // A 48 x 96 sheet (drawn with its length along x) with a 24 x 48 piece in its corner.
  const sheet = {
    width: 48,
    length: 96,
    trim: 1,
    placed: [{ piece: { width: 24, length: 48 }, x: 1, y: 1 }],
  };
  const leftovers = sheetLeftovers(sheet, { width: 12, length: 24 }, 0.5);
  assert.deepEqual(leftovers[0], { x: 49.5, y: 1, length: 45.5, width: 46 });
  const inside = (a) => a.x >= 1 && a.y >= 1 && a.x + a.length <= 95 && a.y + a.width <= 47;
  const apart = (a, b) =>
    a.x + a.length <= b.x || b.x + b.length <= a.x || a.y + a.width <= b.y || b.y + b.width <= a.y;
  const piece = { x: 0.5, y: 0.5, length: 49, width: 25 };
  for (const [index, leftover] of leftovers.entries()) {
    assert.ok(inside(leftover));
    assert.ok(apart(leftover, piece));
    for (const other of leftovers.slice(index + 1)) assert.ok(apart(leftover, other));
  }
  // Below the minimum either way round, nothing is kept.
  assert.deepEqual(sheetLeftovers(sheet, { width: 47, length: 50 }, 0.5), []);
  // A full sheet is one leftover; an empty list of pieces leaves the sheet within its trim.
  assert.deepEqual(sheetLeftovers({ ...sheet, placed: [] }, { width: 12, length: 24 }), [
    { x: 1, y: 1, length: 94, width: 46 },
  ]);
});

test("one size, no price, no thickness and no offcut minimum: the package is what it was", () => {
  const plain = job({});
  const request = onlyRequest(plain);
  const answer = {
    sheets: [
      {
        stock: 0,
        width: 49,
        length: 97,
        usedAreaRatio: 0.12,
        placements: [
          { id: "0", x: 0.5, y: 0.5, width: 12, length: 24, rotated: false },
          { id: "0", x: 12.75, y: 0.5, width: 12, length: 24, rotated: false },
        ],
      },
    ],
  };
  const report = buildPackage(plain, [keptAnswer(request, answer)]).report;
  assert.match(report, /Material Summary\nMDF: 2 pieces, 1 sheet\(s\) laid out, 12% used\n$/);
  const layout = sheetPackageLayout(plain, pieceRuns(plain), [keptAnswer(request, answer)]);
  assert.equal(layout.files[0].sheet.leftovers, undefined);
});

test("switching units converts the further sheet sizes and the smallest offcut, never a price", () => {
  const doc = job({
    price: "62.40",
    moreSheets: [{ width: "61", length: 121, price: "98" }],
    offcutMinWidth: "12",
    offcutMinLength: "24",
  });
  const edit = { rows: doc.rows, set: (index, key, value) => (doc.rows[index][key] = value) };
  switchUnits(doc, "mm", edit);
  const [material] = doc.settings.materials;
  assert.deepEqual(
    [material.moreSheets, material.offcutMinWidth, material.offcutMinLength, material.price],
    [[{ width: "1549.4", length: 3073.4, price: "98" }], "304.8", "609.6", "62.40"],
  );
});
