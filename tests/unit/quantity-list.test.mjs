import { test } from "node:test";
import assert from "node:assert/strict";
import { freshDocument } from "../../src/engine/job/defaults.js";
import {
  importProductionList,
  normalizedHeader,
  parseDelimitedRows,
  parseProductionList,
} from "../../src/engine/parts/quantity-list.js";
import { fixedClock } from "../support/fixtures.mjs";

function line(partNumber, quantity, material = "") {
  return { partNumber, quantity, material };
}

test("headings normalize to letters and digits", () => {
  const cases = [
    ["Part Number", "partnumber"],
    ["Part #", "part"],
    ["Part No.", "partno"],
    ["PART_NO", "partno"],
    ["Item #", "item"],
    [" QTY. ", "qty"],
    ["Piece Count", "piececount"],
    ["\ufeffSKU", "sku"],
  ];
  for (const [value, expected] of cases) assert.equal(normalizedHeader(value), expected, value);
});

test("rows split by the delimiter that the first line chooses", () => {
  const cases = [
    [
      "comma",
      "a,b\nc,d",
      [
        ["a", "b"],
        ["c", "d"],
      ],
    ],
    [
      "tab",
      "a\tb\nc\td",
      [
        ["a", "b"],
        ["c", "d"],
      ],
    ],
    [
      "one tab and one comma is tab",
      "a\tb,c\nd\te",
      [
        ["a", "b,c"],
        ["d", "e"],
      ],
    ],
    ["neither is tab, one cell per line", "a;1\nb;2", [["a;1"], ["b;2"]]],
    [
      "CR LF, CR and LF alike",
      "a,1\r\nb,2\rc,3\n",
      [
        ["a", "1"],
        ["b", "2"],
        ["c", "3"],
      ],
    ],
    [
      "blank lines skipped",
      "\n\na,1\n\n ,\nb,2\n\n",
      [
        ["a", "1"],
        ["b", "2"],
      ],
    ],
    [
      "byte-order mark ignored",
      "\ufeffPart,Qty\nA,1",
      [
        ["Part", "Qty"],
        ["A", "1"],
      ],
    ],
    ["quoted comma", 'A,"1,200"', [["A", "1,200"]]],
    ["doubled quote", '"say ""hi""",2', [['say "hi"', "2"]]],
    ["quote mid-cell", 'ab"c,d"e,f', [["abc,de", "f"]]],
    ["quoted line break", 'X,"A\nB",3', [["X", "A\nB", "3"]]],
    ["a quoted first line without commas is tab-separated", '"A\nB",3', [['"A'], ['B",3']]],
    ["unclosed quote takes the rest", 'A,"1\nB,2', [["A", "1\nB,2"]]],
    ["tab keeps quotes", '"A"\t1', [['"A"', "1"]]],
    ["cells trimmed", " A , 1 ", [["A", "1"]]],
    ["empty", " \r\n ", []],
  ];
  for (const [name, text, rows] of cases) assert.deepEqual(parseDelimitedRows(text), rows, name);
});

test("quantity lists find their columns by heading or by position", () => {
  const cases = [
    [
      "headings",
      "Part Number,Quantity,Material\nPN-1001,12,Maple Plywood",
      [line("PN-1001", 12, "Maple Plywood")],
    ],
    ["no headings", "PN-1001,12\nPN-1002,6", [line("PN-1001", 12), line("PN-1002", 6)]],
    [
      "three cells make a material column",
      "pn-1001,5,MDF\nPN-2,3",
      [line("pn-1001", 5, "MDF"), line("PN-2", 3)],
    ],
    ["headings in another order", "Description,Qty,Part #\nShelf,4,PN-7", [line("PN-7", 4)]],
    ["Pcs is no quantity heading", "Part,Pcs\nPN-1,5", [line("Part", 0), line("PN-1", 5)]],
    ["semicolons", "PN-1;5\nPN-2;6", [line("PN-1;5", 0), line("PN-2;6", 0)]],
    [
      "quantities read as whole numbers",
      'PN-1,"1,200"\nPN-2,12 pcs\nPN-3,7.9\nPN-4,-4\nPN-5,abc',
      [line("PN-1", 1), line("PN-2", 12), line("PN-3", 7), line("PN-4", 0), line("PN-5", 0)],
    ],
    [
      "lines without number and quantity dropped",
      "Part,Qty\n,0\n,3\nPN-1,",
      [line("", 3), line("PN-1", 0)],
    ],
    ["missing cells read as empty", "Part,Qty,Material\nPN-1", [line("PN-1", 0)]],
    ["nothing", "", []],
  ];
  for (const [name, text, lines] of cases) assert.deepEqual(parseProductionList(text), lines, name);
});

function library() {
  const doc = freshDocument(fixedClock());
  const part = (libraryKey, partNumber) => ({
    libraryKey,
    partNumber,
    material: "White Melamine",
    supported: true,
  });
  doc.partLibrary = [
    part("a", "PN-1001"),
    part("b", "PN-1002"),
    part("c", "PN-1003"),
    part("d", "PN-1004"),
    part("e", ""),
  ];
  doc.partJob.quantities = { a: 1, b: 2, c: 3, d: 4 };
  return doc;
}

test("a list merges into the part job by normalized part number", () => {
  const doc = library();
  const result = importProductionList(
    doc,
    "Part Number,Quantity,Material\npn-1001 ,12,Maple Plywood\nPN-1003,0\nPN-9,5",
  );
  assert.equal(
    result.notice,
    "Loaded quantities for 2 part(s). 1 part number(s) were not found in the library.",
  );
  assert.deepEqual(doc.partJob.quantities, { a: 12, b: 2, d: 4 });
  assert.equal(doc.partLibrary[0].material, "Maple Plywood");
  assert.equal(doc.partLibrary[2].material, "White Melamine");
});

test("a repeated part number takes the later quantity and counts twice", () => {
  const doc = library();
  const result = importProductionList(doc, "PN-1002,5\nPN-1002,8");
  assert.equal(result.notice, "Loaded quantities for 2 part(s).");
  assert.equal(doc.partJob.quantities.b, 8);
});

test("an empty part number matches a stored part with a blank number", () => {
  const doc = library();
  importProductionList(doc, "Part,Qty\n,6");
  assert.equal(doc.partJob.quantities.e, 6);
  doc.partLibrary.pop();
  const result = importProductionList(doc, "Part,Qty\n,6");
  assert.equal(
    result.notice,
    "Loaded quantities for 0 part(s). 1 part number(s) were not found in the library.",
  );
});

test("the last of several parts sharing a number is the one found", () => {
  const doc = library();
  doc.partLibrary[1].partNumber = "pn-1001";
  importProductionList(doc, "PN-1001,9");
  assert.deepEqual(doc.partJob.quantities, { a: 1, b: 9, c: 3, d: 4 });
});

test("a file without usable lines changes nothing", () => {
  for (const content of ["", undefined, "Part,Qty\n,0\n , "]) {
    const doc = library();
    const result = importProductionList(doc, content);
    assert.deepEqual(result, {
      ok: false,
      matched: 0,
      notFound: 0,
      notice: "No part numbers and quantities were found in that file.",
    });
    assert.deepEqual(doc.partJob.quantities, { a: 1, b: 2, c: 3, d: 4 });
  }
});
