// A cut list read from a sheet's lines: the header found below a title by the paste's column
// names, the lines kept and left out, sizes under a header of the other unit, what the import
// says, and the export read back.
import { test } from "node:test";
import { readFileSync } from "node:fs";
import assert from "node:assert/strict";
import { gridColumns } from "../../src/engine/cabinets.js";
import { exportColumns, exportedRows } from "../../src/engine/cut-list-export.js";
import { readCutListFile } from "../../src/engine/sheets/read-cut-list.js";
import { cutListCsv, writeCutListXlsx } from "../../src/engine/sheets/write-cut-list.js";
import {
  NO_HEADER_MESSAGE,
  NO_ROWS_MESSAGE,
  cutListFromLines,
  importNotice,
} from "../../src/engine/cut-list-import.js";
import { createEdit, pasteBlock } from "../../src/engine/grid/edits.js";
import { columns } from "../../src/engine/row-record.js";
import { freshDocument } from "../../src/engine/job/defaults.js";
import { cutListRow, fixedClock } from "../support/fixtures.mjs";

const inches = { units: "in" };
const blank = () => Object.fromEntries(columns.map((key) => [key, ""]));

// Writes what was found into blank rows as the grid does, and answers the rows' cells by name.
function imported(found, keys = columns, settings = inches) {
  const rows = [];
  pasteBlock(createEdit(rows, blank), found.block, { row: 0, col: 0 }, settings, found.targets);
  return rows.map((row) => Object.fromEntries(keys.map((key) => [key, row[key] ?? ""])));
}

test("the header is found below a title and blank lines, in any column order", () => {
  const lines = [
    ["Smith Kitchen cut list", "", "", "", "", ""],
    [],
    ["Qty", "Part Name", "Length (in)", "Width (in)", "Colour", "Material"],
    ["2", "Side", "34 1/2", "23 1/4", "white", "White Melamine"],
    ["", "", "", "", "", ""],
    ["Uppers", "", "", "", "", ""],
    ["1", "Shelf", "=A1", "11.25", "", "Maple Plywood"],
    ["", "Door"],
  ];
  const found = cutListFromLines(lines, columns, inches);
  assert.deepEqual(found.ignored, ["Colour"]);
  assert.equal(found.skipped, 2, "the empty line and the title across the sheet");
  const rows = imported(found);
  assert.deepEqual(
    rows.map((row) => [row.part, row.qty, row.width, row.length, row.material, row.type]),
    [
      ["Side", "2", "23 1/4", "34 1/2", "White Melamine", ""],
      ["Shelf", "1", "11.25", "=A1", "Maple Plywood", ""],
      // A part name alone under its own column is a part still being typed, not a title.
      ["Door", "", "", "", "", ""],
    ],
  );
});

test("a type in a file applies its preset as a paste does", () => {
  const lines = [
    ["Part", "Type", "Width", "Length", "Front"],
    ["Door", "Door", "14", "30"],
    ["Door", "Door", "14", "30", ""],
  ];
  const rows = imported(cutListFromLines(lines, columns, inches), columns, {
    ...inches,
    autoDoorEdges: true,
  });
  assert.deepEqual(
    rows.map((row) => [row.front, row.back, row.left, row.right]),
    [
      ["X", "X", "X", "X"],
      ["", "X", "X", "X"],
    ],
  );
});

test("bare sizes under a header of the other unit keep that unit", () => {
  const cases = [
    // job units, header, cell, stored
    ["in", "Width (mm)", "610", "610 mm"],
    ["in", "Width mm", "610.5", "610.5 mm"],
    ["in", "Width (mm)", "24 in", "24 in"],
    ["in", "Width (in)", "23 1/2", "23 1/2"],
    ["mm", 'Width"', "24", "24 in"],
    ["mm", "Width (mm)", "610", "610"],
    ["mm", "Width", "610", "610"],
  ];
  for (const [units, header, cell, stored] of cases) {
    const found = cutListFromLines(
      [
        ["Part", header],
        ["Side", cell],
      ],
      columns,
      { units },
    );
    assert.equal(imported(found)[0].width, stored, `${units} ${header} ${cell}`);
  }
});

test("a sheet without a header, or with nothing below it, is refused with its message", () => {
  const cases = [
    [[], NO_HEADER_MESSAGE],
    [[["Side", "2", "23", "30"]], NO_HEADER_MESSAGE],
    [
      [
        ["Colour", "Finish"],
        ["white", "matt"],
      ],
      NO_HEADER_MESSAGE,
    ],
    [[["Part", "Qty", "Width"], [], ["", "", ""]], NO_ROWS_MESSAGE],
  ];
  for (const [lines, message] of cases) {
    assert.deepEqual(cutListFromLines(lines, columns, inches), { message }, JSON.stringify(lines));
  }
});

test("a Cabinet column is read only while the grid shows one", () => {
  const lines = [
    ["Cabinet", "Part", "Width", "Length"],
    ["B3 Sink Base", "Bottom", "23", "33"],
  ];
  const on = gridColumns({ groupByCabinet: true });
  const found = cutListFromLines(lines, on, inches);
  assert.deepEqual(found.ignored, []);
  assert.equal(imported(found, on, { ...inches, groupByCabinet: true })[0].cabinet, "B3 Sink Base");
  const off = cutListFromLines(lines, columns, inches);
  assert.deepEqual(off.ignored, ["Cabinet"]);
  assert.deepEqual(imported(off, ["cabinet", "part"]), [{ cabinet: "", part: "Bottom" }]);
});

test("the notice says how many rows came in, how, and which columns were not used", () => {
  const found = { block: [[], [], []], ignored: ["Colour", "Grain"], skipped: 1 };
  assert.equal(
    importNotice(found, "kitchen.xlsx", false),
    "Imported 3 rows from kitchen.xlsx; added to the cut list. Columns not used: Colour, Grain. 1 empty or title line skipped.",
  );
  assert.equal(
    importNotice({ block: [[]], ignored: [], skipped: 0 }, "a.csv", true),
    "Imported 1 row from a.csv; replaced the cut list.",
  );
});

test("workbooks saved by LibreOffice come in to the right cells, from either sheet", () => {
  const folder = new URL("./fixtures/spreadsheets/", import.meta.url);
  for (const name of ["kitchen.xlsx", "kitchen.ods"]) {
    const bytes = readFileSync(new URL(name, folder));
    const found = cutListFromLines(readCutListFile(bytes, name).rows, columns, inches);
    assert.deepEqual(found.ignored, [], name);
    assert.deepEqual(
      imported(found).map((row) => [
        row.part,
        row.qty,
        row.width,
        row.length,
        row.material,
        row.notes,
      ]),
      [
        ["Sink Base Side", "2", "23 1/2", "34.5", "Maple Plywood", 'Grain "up", 3/4'],
        // Its quantity and length are formulas: their cached values come in.
        ["Shelf", "4", "11 1/4", "30.6", "White Melamine", ""],
      ],
      name,
    );
    const drawers = readCutListFile(bytes, name, { sheet: "Drawers" });
    const second = imported(cutListFromLines(drawers.rows, columns, inches));
    assert.deepEqual(
      second.map((row) => [row.part, row.width, row.length]),
      [["Drawer Front", "5.875", "14.75"]],
    );
  }
});

test("a cut list written as .xlsx and as CSV comes back to the same rows", () => {
  const settings = { units: "in", groupByCabinet: true };
  const doc = freshDocument(fixedClock());
  Object.assign(doc.settings, settings);
  doc.rows = [
    cutListRow({ cabinet: "B3 Sink Base", part: 'Side 3/4"', width: "23 1/2", qty: "2" }),
    { ...cutListRow(), part: "", qty: "", width: "", length: "" },
    cutListRow({ part: "Shelf", notes: 'a, b; "c"', front: "X", length: "=30" }),
    cutListRow({ part: " 0012 ", width: "1e3", length: "600mm", type: "Door" }),
  ];
  const rows = exportedRows(doc);
  assert.equal(rows.length, 3, "the row of nothing but its material stays out");
  const columns = exportColumns(doc.settings);
  assert.deepEqual(columns.labels.slice(0, 2), ["Cabinet", "Part"]);
  const keys = gridColumns(doc.settings);
  const files = [
    ["kitchen.xlsx", writeCutListXlsx(rows, columns)],
    ["kitchen.csv", new TextEncoder().encode(cutListCsv(rows, columns))],
  ];
  for (const [fileName, bytes] of files) {
    const read = readCutListFile(bytes, fileName);
    assert.equal(read.ok, true, fileName);
    const found = cutListFromLines(read.rows, keys, doc.settings);
    assert.deepEqual(found.ignored, [], fileName);
    const back = imported(found, keys, { ...doc.settings, autoDoorEdges: false });
    // Cells come back trimmed, as a paste writes them.
    const expected = rows.map((row) =>
      Object.fromEntries(keys.map((key) => [key, String(row[key] ?? "").trim()])),
    );
    assert.deepEqual(back, expected, fileName);
  }
});
