import { test } from "node:test";
import assert from "node:assert/strict";
import {
  blankRow,
  edgeText,
  enteredRows,
  expandedRows,
  materialByName,
  shopStatistics,
} from "../../src/engine/cut-list.js";
import { createEdit } from "../../src/engine/grid/edits.js";
import { freshDocument } from "../../src/engine/job/defaults.js";
import { loadSampleJob } from "../../src/engine/job/sample-job.js";
import { fixedClock } from "../support/fixtures.mjs";

const clock = fixedClock();

function row(cells) {
  return { ...blankRow(freshDocument(clock)), ...cells };
}

function sampleDoc() {
  const doc = freshDocument(clock);
  loadSampleJob(doc, clock);
  return doc;
}

test("rows expand into one piece per unit of quantity, only with a usable size", () => {
  const cases = [
    [{ qty: "4", width: "10", length: "20" }, 4],
    [{ qty: "2.5", width: "10", length: "20" }, 2],
    [{ qty: "3 pcs", width: "10", length: "20" }, 3],
    [{ qty: "", width: "10", length: "20" }, 1],
    [{ qty: "0", width: "10", length: "20" }, 1],
    [{ qty: "-3", width: "10", length: "20" }, 1],
    [{ qty: "5", width: "24", length: "" }, 0],
    [{ qty: "5", width: "abc", length: "20" }, 0],
    [{ qty: "1", width: "-5", length: "20" }, 1],
    [{}, 0],
  ];
  for (const [cells, count] of cases) {
    assert.equal(expandedRows([row(cells)]).length, count, JSON.stringify(cells));
  }
});

test("a piece carries numbers read as written and the row's text", () => {
  const cells = { part: "Side", qty: "7", width: "14 3/4", length: "3/4" };
  // Rows alone, like a document without the setting, read fractions.
  const [piece] = expandedRows([row(cells)]);
  assert.equal(piece.width, 14.75);
  assert.equal(piece.length, 0.75);
  assert.equal(piece.qty, "1");
  assert.equal(piece.part, "Side");
  assert.equal(piece.material, "White Melamine");
  const doc = { rows: [row(cells)], settings: { fractionInput: false } };
  const [off] = expandedRows(doc);
  assert.equal(off.width, 14);
  assert.equal(off.length, 3);
  assert.equal("widthFraction" in off, false);
});

test("entered rows are those with any non-blank cell", () => {
  const rows = [row({}), row({ material: " " }), row({ notes: "n" }), { part: "  " }];
  rows[1].material = " ";
  assert.deepEqual(enteredRows(rows), [rows[0], rows[2]]);
});

test("materialByName finds the first exact name or sizes an unknown one 49 by 97", () => {
  const doc = freshDocument(clock);
  doc.settings.materials.push({ name: "MDF", width: 61, length: 97 });
  assert.deepEqual(materialByName(doc, "MDF"), { name: "MDF", width: 49, length: 97 });
  assert.deepEqual(materialByName(doc, "mdf"), { name: "mdf", width: 49, length: 97 });
  assert.deepEqual(materialByName(doc, "Walnut"), { name: "Walnut", width: 49, length: 97 });
});

test("edgeText names the marked edges in order", () => {
  const cases = [
    [{ front: "X", back: "x", left: "yes", right: "1" }, "EB: All 4"],
    [{ front: "X" }, "EB: Front"],
    [{ front: "X", left: "X" }, "EB: Front, Left"],
    [{ back: "X", left: "X", right: "X" }, "EB: Back, Left, Right"],
    [{ front: "no", back: "0" }, ""],
    [{}, ""],
  ];
  for (const [cells, text] of cases)
    assert.equal(edgeText(row(cells)), text, JSON.stringify(cells));
});

test("type presets mark edges for exact Door and Shelf when enabled", () => {
  const cases = [
    ["Door", {}, "Door preset applied: all four edges.", ["X", "X", "X", "X"]],
    ["Shelf", {}, "Shelf preset applied: front edge only.", ["X", "", "", ""]],
    ["door", {}, "", ["", "X", "", "X"]],
    ["Panel", {}, "", ["", "X", "", "X"]],
    ["Door", { autoDoorEdges: false }, "", ["", "X", "", "X"]],
    ["Shelf", { autoShelfFront: false }, "", ["", "X", "", "X"]],
  ];
  for (const [type, settings, notice, marks] of cases) {
    const doc = freshDocument(clock);
    Object.assign(doc.settings, settings);
    doc.rows[2] = row({ back: "X", right: "X" });
    const edit = createEdit(doc.rows, () => blankRow(doc));
    assert.equal(edit.applyPreset(2, type, doc.settings), notice, type);
    const r = doc.rows[2];
    assert.deepEqual(
      [r.front, r.back, r.left, r.right],
      marks,
      `${type} ${JSON.stringify(settings)}`,
    );
  }
});

test("the sample job gives the expected shop statistics", () => {
  const doc = sampleDoc();
  const stats = shopStatistics(doc);
  assert.equal(stats.pieces, 15);
  assert.deepEqual(stats.materials, ["White Melamine", "Maple Plywood", "MDF"]);
  assert.equal(stats.materialCount, 3);
  assert.equal(stats.edgeInches, 565);
  assert.equal(stats.edgeBanding, "47.1 LF");
  assert.equal(stats.edgePasses, 22);
  assert.equal(stats.sheets, 4);
  assert.deepEqual(
    stats.sheetGroups.map((g) => [g.material, g.sheets]),
    [
      ["White Melamine", 2],
      ["Maple Plywood", 1],
      ["MDF", 1],
    ],
  );
  assert.equal(stats.dxfFiles, 3);
  assert.deepEqual([stats.doors, stats.shelves, stats.panels, stats.other], [4, 6, 2, 3]);
  assert.equal(stats.productionStatus.title, "Ready.");
  assert.equal(stats.homeStatus.detail, "Build CNC files when ready.");
  doc.settings.groupDxfByMaterial = false;
  assert.equal(shopStatistics(doc).dxfFiles, 1);
});

test("an empty cut list gives zero figures and the waiting status", () => {
  const stats = shopStatistics(freshDocument(clock));
  assert.equal(stats.pieces, 0);
  assert.equal(stats.edgeBanding, "0.0 LF");
  assert.equal(stats.sheets, 0);
  assert.equal(stats.dxfFiles, 0);
  assert.deepEqual(stats.productionStatus, {
    style: "waiting",
    title: "Needs parts.",
    detail: "Enter or paste a cut list.",
  });
  assert.equal(stats.homeStatus.title, "Ready when you are.");
});

test("empty material and Unspecified count as one material but two sheet groups", () => {
  const doc = freshDocument(clock);
  doc.rows = [
    row({ material: "", qty: "2", width: "10", length: "10", type: "door" }),
    row({ material: "Unspecified", width: "10", length: "10" }),
  ];
  const stats = shopStatistics(doc);
  assert.deepEqual(stats.materials, ["Unspecified"]);
  assert.equal(stats.sheetGroups.length, 2);
  assert.equal(stats.sheets, 2);
  assert.equal(stats.other, 3);
});

test("a material without a usable sheet size counts no sheets and is named", () => {
  const doc = sampleDoc();
  const sizes = [
    ["0", "97"],
    ["49", ""],
    ["abc", "97"],
    ["-49", "97"],
  ];
  for (const [width, length] of sizes) {
    doc.settings.materials[3] = { name: "MDF", width, length };
    const stats = shopStatistics(doc);
    assert.equal(stats.sheets, 3, `${width} x ${length}`);
    assert.deepEqual(stats.materialsWithoutSheetSize, ["MDF"]);
    assert.ok(stats.sheetGroups.every((g) => Number.isFinite(g.sheets)));
  }
});

// The figures as they were counted piece by piece before rows were counted as runs: the
// reference the run-based statistics must match bit for bit.
function piecewiseFigures(doc) {
  const pieces = expandedRows(doc);
  let inches = 0;
  const areas = new Map();
  for (const piece of pieces) {
    if (piece.front === "X") inches += piece.length;
    if (piece.back === "X") inches += piece.length;
    if (piece.left === "X") inches += piece.width;
    if (piece.right === "X") inches += piece.width;
    areas.set(piece.material, (areas.get(piece.material) ?? 0) + piece.width * piece.length);
  }
  return { pieces: pieces.length, inches, areas: [...areas.values()] };
}

test("statistics counted per row match the piece-by-piece sums bit for bit", () => {
  const doc = freshDocument(clock);
  // Sizes that are no binary fractions, so repeated addition rounds differently from one
  // multiplication; two materials interleaved so each area sum resumes between rows.
  doc.rows = [
    row({ material: "MDF", qty: "4999", width: "14.1", length: "30.3", front: "X", left: "X" }),
    row({ material: "Oak", qty: "7001", width: "17.142", length: "0.7", back: "X", right: "X" }),
    row({ material: "MDF", qty: "12345", width: "3.3", length: "96.1", front: "X", back: "X" }),
    row({ material: "Oak", qty: "1", width: "-2.2", length: "5", left: "X" }),
    // A few pieces per row, as most rows have, and cells with spaces around the number.
    row({ material: "MDF", qty: "3", width: " 14.1 ", length: "30.3", front: "X", right: "X" }),
    row({ material: "Oak", qty: "7", width: "0.1", length: "17.142 ", back: "X" }),
  ];
  const reference = piecewiseFigures(doc);
  const stats = shopStatistics(doc);
  assert.equal(stats.pieces, reference.pieces);
  assert.ok(Object.is(stats.edgeInches, reference.inches));
  assert.deepEqual(
    stats.sheetGroups.map((group) => group.area),
    reference.areas,
  );
  // The fixture is strong enough only if one multiplication would have given another figure.
  assert.notEqual(reference.areas[0], 4999 * 14.1 * 30.3 + 12345 * 3.3 * 96.1);
});

test("a quantity of a billion is counted without making its pieces", () => {
  const doc = freshDocument(clock);
  loadSampleJob(doc, clock);
  doc.rows[0].qty = "1000000000";
  const stats = shopStatistics(doc);
  assert.equal(stats.pieces, 1000000011);
  assert.equal(stats.doors, 1000000000);
  assert.equal(stats.edgePasses, 4000000006);
});
