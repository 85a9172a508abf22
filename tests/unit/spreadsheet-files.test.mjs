// Cut lists from and to spreadsheet files: workbooks made by LibreOffice read to the right
// cells, the files written read back (by this reader and by LibreOffice) as the same cells,
// and hostile files refused, each with its own message, before they take much work.
import { describe, test } from "node:test";
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import { pieceRuns } from "../../src/engine/cut-list.js";
import { freshDocument } from "../../src/engine/job/defaults.js";
import {
  keptAnswer,
  sheetLayoutRequests,
  sheetPackageLayout,
} from "../../src/engine/layout/sheet-layout.js";
import { numberText, readCutListFile } from "../../src/engine/sheets/read-cut-list.js";
import {
  cutListCsv,
  partsListCsv,
  writeCutListXlsx,
} from "../../src/engine/sheets/write-cut-list.js";
import { fakeLayOutSheets } from "../support/fake-sheet-engine.mjs";
import { sheetXml, workbookZip, zipOf } from "../support/zip-files.mjs";
import { cutListRow, fixedClock } from "../support/fixtures.mjs";

const FIXTURES = fileURLToPath(new URL("./fixtures/spreadsheets/", import.meta.url));
const text = (value) => new TextEncoder().encode(value);

function readOk(bytes, name, options) {
  const read = readCutListFile(bytes, name, options);
  assert.ok(read.ok, read.notice);
  return read;
}

// What kitchen.fods holds, as the grid should get it: the merged title in its first cell, the
// empty rows kept as empty arrays, the header in the sheet's own order, a size typed as a
// fraction, a fraction-formatted number as it shows, formulas by their cached values (10.2*3
// without its float noise).
const KITCHEN_ROWS = [
  ["Smith Kitchen, cut list"],
  [],
  ["Qty", "Part", "Length", "Width", "Material", "Notes"],
  ["2", "Sink Base Side", "34.5", "23 1/2", "Maple Plywood", 'Grain "up", 3/4'],
  [],
  ["4", "Shelf", "30.6", "11 1/4", "White Melamine"],
];

describe("workbooks made by LibreOffice", () => {
  for (const file of ["kitchen.xlsx", "kitchen.ods"]) {
    test(`${file} reads to the right cells, its first sheet unless one is named`, () => {
      const bytes = readFileSync(join(FIXTURES, file));
      const first = readOk(bytes, file);
      assert.deepEqual(first.sheets, ["Cut List", "Drawers"]);
      assert.equal(first.sheet, "Cut List");
      assert.deepEqual(first.rows, KITCHEN_ROWS);

      const drawers = readOk(bytes, file, { sheet: "Drawers" });
      assert.deepEqual(drawers.rows, [
        ["Part", "Width", "Length"],
        ["Drawer Front", "5.875", "14.75"],
      ]);
      assert.deepEqual(readCutListFile(bytes, file, { sheet: "Doors" }), {
        ok: false,
        notice: `"${file}" has no sheet named "Doors".`,
      });
    });
  }
});

describe("numbers and text cells", () => {
  test("a number cell comes in as the grid would read it back", () => {
    const cases = [
      [10.2 * 3, "30.6"],
      [0.1 + 0.2, "0.3"],
      [23.5, "23.5"],
      [0.0625, "0.0625"],
      [-4, "-4"],
      [1234567.125, "1234567.125"],
    ];
    for (const [value, expected] of cases) assert.equal(numberText(value), expected, `${value}`);
  });

  test("delimited text keeps every cell as typed, whatever the file begins with", () => {
    const cases = [
      {
        name: "quoted.csv",
        text: 'Part,Width,Notes\r\n"Side, left",23 1/2,"say ""hi""\nthen go"\r\n\r\nTop,0030,=1+2\r\n',
        rows: [
          ["Part", "Width", "Notes"],
          ["Side, left", "23 1/2", 'say "hi"\nthen go'],
          [],
          ["Top", "0030", "=1+2"],
        ],
      },
      {
        name: "bom.csv",
        text: "\uFEFFPart,Qty\nDoor,2\n",
        rows: [
          ["Part", "Qty"],
          ["Door", "2"],
        ],
      },
      {
        name: "tabs.tsv",
        text: "Part\tWidth\nA, B\t1/2\n",
        rows: [
          ["Part", "Width"],
          ["A, B", "1/2"],
        ],
      },
      {
        name: "semicolons.csv",
        text: "Part;Qty\nDoor;2\n",
        rows: [
          ["Part", "Qty"],
          ["Door", "2"],
        ],
      },
      // Other readers take a first line of TABLE or < for other formats.
      { name: "table.csv", text: "TABLE LEG,2\n", rows: [["TABLE LEG", "2"]] },
      { name: "angle.csv", text: "<b>Door</b>,2\n", rows: [["<b>Door</b>", "2"]] },
      { name: "sep.csv", text: "sep=;\nPart;Qty\n", rows: [["Part", "Qty"]] },
    ];
    for (const c of cases) assert.deepEqual(readOk(text(c.text), c.name).rows, c.rows, c.name);

    // Saved by a spreadsheet program in the Windows code page rather than UTF-8.
    const latin = new Uint8Array([...text("Part\nT"), 0xfc, ...text("r\n")]);
    assert.deepEqual(readOk(latin, "latin.csv").rows, [["Part"], ["Tür"]]);
  });
});

// Every kind of text a grid cell may hold that a file could change on the way.
const GRID_ROWS = [
  cutListRow({ part: 'Side, "left"', width: "23 1/2", length: "30.60", notes: "two\nlines" }),
  { part: "", material: "" },
  cutListRow({ part: "Côté =1+2", qty: "1e3", width: "0030", length: "1/2", front: "X" }),
  cutListRow({ part: "  padded ", material: "Oak/Maple", type: "Door", notes: "TRUE" }),
];
// The rows as read back: the heading, then every row that holds text, cell by cell.
const GRID_TABLE = [
  ["Part", "Material", "Type", "Qty", "Width", "Length", "Front", "Back", "Left", "Right", "Notes"],
  ['Side, "left"', "MDF", "", "1", "23 1/2", "30.60", "", "", "", "", "two\nlines"],
  ["Côté =1+2", "MDF", "", "1e3", "0030", "1/2", "X"],
  ["  padded ", "Oak/Maple", "Door", "1", "10", "20", "", "", "", "", "TRUE"],
];

describe("files written", () => {
  test("the cut list as .xlsx and as CSV reads back as the same cells", () => {
    assert.deepEqual(readOk(writeCutListXlsx(GRID_ROWS), "out.xlsx").rows, GRID_TABLE);
    assert.deepEqual(readOk(text(cutListCsv(GRID_ROWS)), "out.csv").rows, GRID_TABLE);
  });

  test("the parts list names each piece's sheet, part number, size, place and turn", () => {
    const doc = freshDocument(fixedClock());
    Object.assign(doc.job, { customer: "Acme", name: "Kitchen" });
    Object.assign(doc.settings, { sheetLayouts: true });
    doc.rows = [
      cutListRow({ part: 'Shelf, 3/4"', qty: "2", width: "11 1/4", length: "30" }),
      cutListRow({ part: "Back", width: "30", length: "34.5" }),
    ];
    // The stand-in engine places pieces upright; this answer says the back was turned.
    const turnBack = (request) => {
      const answer = fakeLayOutSheets(request);
      for (const sheet of answer.sheets) {
        for (const p of sheet.placements) if (String(p.id) === "1") p.rotated = true;
      }
      return answer;
    };
    const asked = sheetLayoutRequests(doc, pieceRuns(doc));
    const answers = asked.requests.map(({ request }) => keptAnswer(request, turnBack(request)));
    const layout = sheetPackageLayout(doc, pieceRuns(doc), answers);
    const rows = readOk(text(partsListCsv(layout)), "parts.csv").rows;
    assert.deepEqual(rows[0], ["Sheet", "Part Number", "Part", "Size", "X", "Y", "Rotated"]);
    const byNumber = new Map(rows.slice(1).map((row) => [row[1], row]));
    assert.deepEqual([...byNumber.keys()].sort(), ["1-1", "1-2", "2"]);
    for (const number of ["1-1", "1-2"]) {
      const [sheet, , part, size, , , rotated] = byNumber.get(number);
      assert.deepEqual(
        [sheet, part, size, rotated],
        ["MDF · Sheet 1 of 1", 'Shelf, 3/4"', "11 1/4 x 30", "No"],
      );
    }
    const back = byNumber.get("2");
    assert.deepEqual([back[2], back[3], back[6]], ["Back", "30 x 34.5", "Yes"]);
    const placed = layout.files[0].placed.find((entry) => entry.row === 1);
    assert.deepEqual([back[4], back[5]], [String(placed.x), String(placed.y)]);
  });
});

function soffice() {
  const found = spawnSync("soffice", ["--version"], { encoding: "utf8" });
  return found.status === 0;
}

// CSV as LibreOffice writes it: UTF-8, commas, quotes where needed.
const LO_CSV = "csv:Text - txt - csv (StarCalc):44,34,76,1";
// Read back with every column as text, as a user opening the file keeps sizes as typed.
const LO_TEXT_COLUMNS = `Text - txt - csv (StarCalc):44,34,76,1,${Array.from(
  { length: 11 },
  (_, i) => `${i + 1}/2`,
).join("/")}`;

describe(
  "files written, opened by LibreOffice",
  { skip: !soffice() && "soffice is missing" },
  () => {
    test("the .xlsx and the CSV give back the same cells", () => {
      const folder = mkdtempSync(join(tmpdir(), "kerfwise-sheets-"));
      try {
        const profile = `-env:UserInstallation=file://${join(folder, "profile")}`;
        const convert = (file, ...options) => {
          const run = spawnSync(
            "soffice",
            [
              profile,
              "--headless",
              ...options,
              "--convert-to",
              LO_CSV,
              "--outdir",
              join(folder, "lo"),
              file,
            ],
            { encoding: "utf8", timeout: 120000 },
          );
          assert.equal(run.status, 0, run.stderr);
        };
        writeFileSync(join(folder, "cut list.xlsx"), writeCutListXlsx(GRID_ROWS));
        writeFileSync(join(folder, "cut list text.csv"), cutListCsv(GRID_ROWS));
        convert(join(folder, "cut list.xlsx"));
        convert(join(folder, "cut list text.csv"), `--infilter=${LO_TEXT_COLUMNS}`);
        for (const name of ["cut list.csv", "cut list text.csv"]) {
          const bytes = readFileSync(join(folder, "lo", name));
          assert.deepEqual(readOk(bytes, name).rows, GRID_TABLE, name);
        }
      } finally {
        rmSync(folder, { recursive: true, force: true });
      }
    });
  },
);

// The manifest of an .ods saved with a password: its content is encrypted.
const ENCRYPTED_MANIFEST =
  '<?xml version="1.0" encoding="UTF-8"?><manifest:manifest ' +
  'xmlns:manifest="urn:oasis:names:tc:opendocument:xmlns:manifest:1.0" manifest:version="1.2">' +
  '<manifest:file-entry manifest:full-path="/" ' +
  'manifest:media-type="application/vnd.oasis.opendocument.spreadsheet"/>' +
  '<manifest:file-entry manifest:full-path="content.xml" manifest:media-type="text/xml">' +
  '<manifest:encryption-data manifest:checksum="x"><manifest:algorithm ' +
  'manifest:algorithm-name="http://www.w3.org/2001/04/xmlenc#aes256-cbc" ' +
  'manifest:initialisation-vector="x"/></manifest:encryption-data></manifest:file-entry>' +
  "</manifest:manifest>";

describe("hostile files", () => {
  test("each is refused with its own message naming the file", () => {
    const million = sheetXml(1000000, (r) => `<c r="A${r + 1}"><v>${r}</v></c>`);
    const cases = [
      { name: "empty.xlsx", bytes: new Uint8Array(), notice: /^"empty\.xlsx" is empty\.$/ },
      {
        name: "cut list.xlsx",
        bytes: text("Part,Qty\nDoor,2\n"),
        notice: /^"cut list\.xlsx" is not a \.xlsx workbook: it does not hold one\.$/,
      },
      {
        name: "locked.xlsx",
        bytes: new Uint8Array([
          0xd0,
          0xcf,
          0x11,
          0xe0,
          0xa1,
          0xb1,
          0x1a,
          0xe1,
          ...new Uint8Array(504),
        ]),
        notice: /^"locked\.xlsx" is encrypted \(saved with a password\)/,
      },
      {
        name: "locked.ods",
        bytes: zipOf([
          { name: "mimetype", data: "application/vnd.oasis.opendocument.spreadsheet" },
          { name: "META-INF/manifest.xml", data: ENCRYPTED_MANIFEST, deflate: true },
          { name: "content.xml", data: Buffer.from([0x01, 0xfa, 0xfb, 0x07]) },
        ]),
        notice:
          /^"locked\.ods" is encrypted \(saved with a password\); save it without one and import it again\.$/,
      },
      {
        name: "photos.xlsx",
        bytes: zipOf([{ name: "photo.jpg", data: "not a sheet", deflate: true }]),
        notice: /^"photos\.xlsx" is a zip file but not a \.xlsx workbook\.$/,
      },
      {
        name: "list.csv",
        bytes: zipOf([{ name: "a.txt", data: "x" }]),
        notice: /^"list\.csv" is not a \.csv text file: it holds a zip file\.$/,
      },
      {
        name: "broken.ods",
        bytes: zipOf([{ name: "content.xml", data: "x" }]).subarray(0, 60),
        notice: /^"broken\.ods" is damaged: its zip directory does not read\.$/,
      },
      {
        name: "report.docx",
        bytes: text("x"),
        notice:
          /^"report\.docx" is not a file Kerfwise imports: choose a \.xlsx, \.ods, \.csv or \.tsv file\.$/,
      },
      // A small zip declaring a 3 GB entry, and one really holding 64 MB of zeros.
      {
        name: "declared.xlsx",
        bytes: workbookZip("<x/>", { declared: 3 * 1024 * 1024 * 1024 }),
        notice: /^"declared\.xlsx" would unpack to more than 100 MB; Kerfwise does not open it\.$/,
      },
      {
        name: "bomb.xlsx",
        bytes: workbookZip(Buffer.alloc(64 * 1024 * 1024, 0x20), { descriptor: true }),
        notice:
          /^"bomb\.xlsx" is packed [\d,]+ to 1, tighter than any workbook \(at most 100 to 1\)/,
      },
      {
        name: "million.xlsx",
        bytes: workbookZip(million),
        notice:
          /^"million\.xlsx" has more than 20,000 rows in sheet "Big"; Kerfwise imports at most/,
      },
      {
        name: "million.csv",
        bytes: text("Part,Qty\n" + "Door,2\n".repeat(1000000)),
        notice:
          /^"million\.csv" has more than 20,000 rows; Kerfwise imports at most 20,000 rows at a time\.$/,
      },
      {
        name: "wide.csv",
        bytes: text(`${"x,".repeat(300)}x\n`),
        notice: /^"wide\.csv" has more than 256 columns; Kerfwise imports no wider sheet\.$/,
      },
      {
        name: "huge.csv",
        bytes: new Uint8Array(20 * 1024 * 1024 + 1).fill(0x41),
        notice: /^"huge\.csv" is larger than 20 MB; Kerfwise imports smaller files\.$/,
      },
    ];
    for (const c of cases) {
      const read = readCutListFile(c.bytes, c.name);
      assert.equal(read.ok, false, c.name);
      assert.match(read.notice, c.notice, c.name);
    }
  });

  test("a sheet past the row limit is refused, one at the limit read", () => {
    const rows = (count) => Array.from({ length: count }, (_, i) => cutListRow({ part: `P${i}` }));
    // The heading makes one row more than the cut list's.
    const over = readCutListFile(writeCutListXlsx(rows(20000)), "year.xlsx");
    assert.deepEqual(over, {
      ok: false,
      notice:
        '"year.xlsx" has more than 20,000 rows in sheet "Cut List"; ' +
        "Kerfwise imports at most 20,000 rows at a time.",
    });
    assert.equal(readOk(writeCutListXlsx(rows(19999)), "year.xlsx").rows.length, 20000);
  });

  test("an entry whose directory understates its size is inflated no further than stated", () => {
    // A sheet of 50 rows declared as 100 bytes, its local header leaving the size to the
    // descriptor: inflated into a buffer of the declared size, no row is reached (so a bomb
    // declared small takes no more memory than it declares).
    const sheet = sheetXml(50, (r) => `<c r="A${r + 1}" t="inlineStr"><is><t>row</t></is></c>`);
    const bytes = workbookZip(sheet, { descriptor: true, declared: 100 });
    const read = readCutListFile(bytes, "liar.xlsx");
    if (read.ok) assert.deepEqual(read.rows, []);
    else assert.match(read.notice, /^"liar\.xlsx" /);
  });
});
