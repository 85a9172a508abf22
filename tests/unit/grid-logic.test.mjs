// The grid's pure rules: moves, key decisions, block text, the edits (paste, fill, clear, rows)
// and their undo history.
import { describe, test } from "node:test";
import assert from "node:assert/strict";
import { columns, columnLabels } from "../../src/engine/row-record.js";
import { defaultSettings } from "../../src/engine/job/defaults.js";
import {
  createGridRuntime,
  extendTo,
  collapseOnto,
  resolveMove,
  selectionText,
  rectBetween,
} from "../../src/engine/grid/selection.js";
import { gridKeyAction } from "../../src/engine/grid/keys.js";
import {
  parseBlock,
  blockText,
  headerPasteNotice,
  pasteColumns,
  selectedMatrix,
} from "../../src/engine/grid/block-text.js";
import {
  createEdit,
  pasteBlock,
  fillDownRect,
  dragFillRect,
  clearRect,
  insertRowsAbove,
  deleteRowsOf,
} from "../../src/engine/grid/edits.js";
import { createHistory } from "../../src/engine/grid/history.js";
import { cutListRow } from "../support/fixtures.mjs";

const blank = () => cutListRow({ part: "", material: "MDF", qty: "", width: "", length: "" });
const rowsOf = (count) => Array.from({ length: count }, blank);
const settings = defaultSettings();

describe("moves", () => {
  test("wrap across rows, grow by ten rows past the end and clamp at the start", () => {
    const cases = [
      // [target row, target col, rows] → [row, col, rows to append]
      [
        [0, 11, 28],
        [1, 0, 0],
      ],
      [
        [0, -1, 28],
        [0, 10, 0],
      ],
      [
        [3, -1, 28],
        [2, 10, 0],
      ],
      [
        [28, 0, 28],
        [28, 0, 10],
      ],
      [
        [27, 11, 28],
        [28, 0, 10],
      ],
      [
        [-1, 4, 28],
        [0, 4, 0],
      ],
      [
        [45, 2, 28],
        [45, 2, 20],
      ],
    ];
    for (const [[row, col, count], [wantRow, wantCol, missing]] of cases) {
      assert.deepEqual(resolveMove(row, col, count, columns.length), {
        row: wantRow,
        col: wantCol,
        missingRows: missing,
      });
    }
  });

  test("the selection text follows the selection and has no singular form", () => {
    const runtime = createGridRuntime();
    assert.equal(selectionText(runtime, columnLabels), "Click a cell to begin.");
    collapseOnto(runtime, { row: 4, col: 4 });
    assert.equal(selectionText(runtime, columnLabels), "Selected Width");
    extendTo(runtime, { row: 6, col: 4 });
    assert.equal(selectionText(runtime, columnLabels), "Selected 3 rows x 1 columns");
    extendTo(runtime, { row: 2, col: 3 });
    assert.deepEqual(runtime.selection, { firstRow: 2, lastRow: 4, firstCol: 3, lastCol: 4 });
    assert.deepEqual(runtime.anchorCell, { row: 4, col: 4 });
  });
});

describe("keys", () => {
  const text = (caretStart, textLength) => ({ dropDown: false, caretStart, textLength });
  const dropDown = { dropDown: true, caretStart: null, textLength: 0 };
  const press = (key, modifiers = {}) => ({
    key,
    shiftKey: false,
    ctrlKey: false,
    metaKey: false,
    altKey: false,
    ...modifiers,
  });

  test("decide moves, with the caret rules for Left and Right", () => {
    const cases = [
      [press("Tab"), text(0, 3), { rowStep: 0, colStep: 1, extend: false }],
      [press("Tab", { shiftKey: true }), text(0, 3), { rowStep: 0, colStep: -1, extend: false }],
      [press("Enter"), text(0, 3), { rowStep: 1, colStep: 0, toEnterColumn: true }],
      [press("Enter", { shiftKey: true }), text(0, 3), { rowStep: -1, toEnterColumn: true }],
      [press("ArrowDown", { shiftKey: true }), text(1, 3), { rowStep: 1, extend: true }],
      [press("ArrowUp"), dropDown, { rowStep: -1, extend: false }],
      [press("ArrowRight"), text(3, 3), { colStep: 1 }],
      [press("ArrowRight"), text(1, 3), null],
      [press("ArrowRight", { shiftKey: true }), dropDown, { colStep: 1, extend: true }],
      [press("ArrowLeft"), text(0, 3), { colStep: -1 }],
      [press("ArrowLeft"), text(2, 3), null],
      [press("Backspace"), text(2, 3), null],
      [press("v", { ctrlKey: true }), text(2, 3), null],
    ];
    for (const [event, cell, want] of cases) {
      const action = gridKeyAction(event, cell);
      if (want === null) {
        assert.equal(action, null, event.key);
        continue;
      }
      assert.equal(action.kind, "move", event.key);
      for (const [name, value] of Object.entries(want))
        assert.equal(action[name], value, event.key);
    }
  });

  test("name the commands", () => {
    const cases = [
      [{ key: "c", ctrlKey: true }, "copy"],
      [{ key: "c", metaKey: true }, "copy"],
      [{ key: "d", ctrlKey: true }, "fillDown"],
      [{ key: "Delete" }, "clear"],
      [{ key: "z", ctrlKey: true }, "undo"],
      [{ key: "Z", ctrlKey: true, shiftKey: true }, "redo"],
      [{ key: "y", ctrlKey: true }, "redo"],
      [{ key: "+", ctrlKey: true, shiftKey: true }, "insertRows"],
      [{ key: "-", ctrlKey: true }, "deleteRows"],
    ];
    for (const [event, kind] of cases) {
      assert.equal(gridKeyAction(press(event.key, event), text(0, 0))?.kind, kind, event.key);
    }
  });
});

describe("block text", () => {
  test("a spreadsheet copy loses its carriage returns and empty lines, keeps its quotes", () => {
    const copied = 'Door "A"\tMDF\r\n\r\n12"\t\tx\r\n';
    assert.deepEqual(parseBlock(copied), [
      ['Door "A"', "MDF"],
      ['12"', "", "x"],
    ]);
    assert.deepEqual(parseBlock("7\n"), [["7"]]);
  });

  test("cells a spreadsheet quoted are unquoted and keep their tabs, quotes and line breaks", () => {
    const cases = [
      // Copied from a spreadsheet: line ends CR LF, a line break inside a cell LF.
      [
        'Door ""\t"Door ""Shaker"""\t"23"""\t"Hinge left\nsoft close"\t"a\tb"\r\nShelf\t2\r\n',
        [
          ['Door ""', 'Door "Shaker"', '23"', "Hinge left\nsoft close", "a\tb"],
          ["Shelf", "2"],
        ],
      ],
      // An empty quoted cell is a value; a line of it is kept.
      ['""\n\nx', [[""], ["x"]]],
      // Quotes that are not a spreadsheet's quoting are text.
      ['"Big" door\t12"\n"open', [['"Big" door', '12"'], ['"open']]],
      ['a\t"b"c"\td', [["a", '"b"c"', "d"]]],
      // A quoted line break at the end of a line does not start an empty line.
      ['"one\r\ntwo"\r\n', [["one\ntwo"]]],
    ];
    for (const [text, lines] of cases) assert.deepEqual(parseBlock(text), lines, text);
  });

  test("a first line naming the columns places the values by name", () => {
    const target = (...labels) =>
      labels.map((label) => (label ? columnLabels.indexOf(label) : null));
    const cases = [
      [["Qty", "Part", "Width", "Length"], target("Qty", "Part", "Width", "Length"), []],
      [
        ["NOTES", "w", "L", "quantity", "Name", "Color"],
        target("Notes", "Width", "Length", "Qty", "Part", null),
        ["Color"],
      ],
      [
        ["Description", "Width (in)", "Length in.", "Mat'l", "Part Type", "Front Edge", ""],
        target("Part", "Width", "Length", "Material", "Type", "Front", null),
        [],
      ],
      [
        ["Back", "Left", "Right", "Front", "Comments"],
        target("Back", "Left", "Right", "Front", "Notes"),
        [],
      ],
    ];
    for (const [header, targets, ignored] of cases) {
      assert.deepEqual(pasteColumns([header, ["x"]]), { header: true, targets, ignored }, header);
    }
    const notHeaders = [
      ["Side", "MDF", "", "2", "23 1/2", "30"],
      ["Width", "Length", "Part 2"],
      ["Notes"],
      ["Back", "Maple Plywood", "Back", "Left"],
      ["Back", "Maple Plywood", "Shelf", "Left"],
      ["Door", "MDF", "Door"],
    ];
    for (const line of notHeaders) assert.deepEqual(pasteColumns([line]), { header: false }, line);
    assert.equal(
      headerPasteNotice({ targets: target("Qty", null, "Part"), ignored: ["Color"] }),
      "Pasted from Excel by column names (Qty, Part); the name line was not pasted. Not pasted: Color.",
    );
  });

  test("copy writes tab-separated lines without a final line feed", () => {
    const rows = [cutListRow({ part: "A", qty: "2" }), cutListRow({ part: "B", qty: "3" })];
    const matrix = selectedMatrix(
      rows,
      rectBetween({ row: 0, col: 0 }, { row: 1, col: 3 }),
      columns,
    );
    assert.equal(blockText(matrix), "A\tMDF\t\t2\nB\tMDF\t\t3");
  });
});

describe("edits", () => {
  test("paste appends rows, trims, drops extra columns and applies presets left to right", () => {
    const rows = rowsOf(2);
    const edit = createEdit(rows, blank);
    const line = (type, ...edges) => ["Side ", "Oak", type, "1", "10", "20", ...edges];
    const block = [
      line("Door", "", "", "", ""),
      line("Door"),
      line("door"),
      [...line("Shelf", "", "", "", "X"), "note", "past the end"],
    ];
    pasteBlock(edit, block, { row: 1, col: 0 }, settings);
    assert.equal(rows.length, 5);
    const edges = (row) => [row.front, row.back, row.left, row.right].join(",");
    assert.equal(rows[1].part, "Side");
    assert.equal(edges(rows[1]), ",,,");
    assert.equal(edges(rows[2]), "X,X,X,X");
    assert.equal(edges(rows[3]), ",,,");
    assert.equal(edges(rows[4]), ",,,X");
    assert.equal(rows[4].notes, "note");
  });

  test("a paste placed by column names writes in column order, whatever the start column", () => {
    const rows = rowsOf(1);
    const edit = createEdit(rows, blank);
    const block = [
      ["", "Back", "2", "Door", "Oak"],
      ["X", "Shelf", "", "Shelf", "Oak"],
    ];
    // Right, Part, Qty, Type, Material: the type's preset comes before the right edge.
    const targets = ["right", "part", "qty", "type", "material"].map((key) => columns.indexOf(key));
    pasteBlock(edit, block, { row: 0, col: 5 }, settings, targets);
    const cells = (row) => [row.part, row.material, row.type, row.qty, row.front, row.right];
    assert.deepEqual(cells(rows[0]), ["Back", "Oak", "Door", "2", "X", ""]);
    assert.deepEqual(cells(rows[1]), ["Shelf", "Oak", "Shelf", "", "X", "X"]);
    assert.equal(rows[0].width, "");
  });

  test("fill down copies the first row; drag-fill repeats the source block", () => {
    const rows = rowsOf(8);
    rows[0].part = "A";
    rows[1].part = "B";
    rows[0].qty = "2";
    fillDownRect(createEdit(rows, blank), rectBetween({ row: 0, col: 3 }, { row: 3, col: 3 }));
    assert.deepEqual(
      rows.slice(0, 5).map((row) => row.qty),
      ["2", "2", "2", "2", ""],
    );
    const source = rectBetween({ row: 0, col: 0 }, { row: 1, col: 0 });
    dragFillRect(createEdit(rows, blank), source, 5, settings);
    assert.deepEqual(
      rows.map((row) => row.part),
      ["A", "B", "A", "B", "A", "B", "", ""],
    );
  });

  test("every kind of change undoes and redoes with its selection", () => {
    const rows = rowsOf(3);
    rows[0].part = "Keep";
    const original = structuredClone(rows);
    const history = createHistory();
    const rect = rectBetween({ row: 0, col: 0 }, { row: 1, col: 10 });
    const changes = [
      (edit) => pasteBlock(edit, [["P", "Oak", "Door"], ["Q"]], { row: 2, col: 0 }, settings),
      (edit) => fillDownRect(edit, rect),
      (edit) => dragFillRect(edit, rect, 6, settings),
      (edit) => clearRect(edit, rect),
      (edit) => insertRowsAbove(edit, rect, blank),
      (edit) => deleteRowsOf(edit, rectBetween({ row: 0, col: 0 }, { row: 99, col: 0 })),
      (edit) => edit.appendBlankRows(10),
    ];
    for (const change of changes) {
      const edit = createEdit(rows, blank);
      change(edit);
      const after = structuredClone(rows);
      history.record(edit.steps, { tag: "before" }, { tag: "after" });
      assert.equal(history.undo(rows).selection.tag, "before");
      assert.deepEqual(rows, original);
      assert.equal(history.redo(rows).selection.tag, "after");
      assert.deepEqual(rows, after);
      history.undo(rows);
    }
  });

  test("typing into one cell is one step until the user moves on", () => {
    const rows = rowsOf(2);
    const history = createHistory();
    for (const text of ["1", "12", "12.5"]) {
      history.recordTyping(0, "width", rows[0].width, text, null);
      rows[0].width = text;
    }
    history.seal();
    history.recordTyping(0, "width", "12.5", "12.", null);
    rows[0].width = "12.";
    history.undo(rows);
    assert.equal(rows[0].width, "12.5");
    history.undo(rows);
    assert.equal(rows[0].width, "");
    assert.equal(history.undo(rows), null);
  });
});
