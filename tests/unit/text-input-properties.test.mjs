// Properties of the page's readers of outside text (job files, pasted blocks, quantity lists)
// and of number formatting, checked on generated inputs. A failure prints the smallest input
// found and the seed that reproduces it.
import { describe, test } from "node:test";
import assert from "node:assert/strict";
import fc from "fast-check";
import { JOB_FILE_OPEN_FAILED, jobFileText, openJobFile } from "../../src/engine/job/job-file.js";
import { defaultSettings, documentMembers, freshDocument } from "../../src/engine/job/defaults.js";
import { isPlainObject } from "../../src/engine/job/document-shape.js";
import { columns, rowWithMaterial } from "../../src/engine/row-record.js";
import { parseBlock } from "../../src/engine/grid/block-text.js";
import { createEdit, pasteBlock } from "../../src/engine/grid/edits.js";
import { importProductionList, parseProductionList } from "../../src/engine/parts/quantity-list.js";
import { fmt, toNumber } from "../../src/engine/values.js";
import { fixedClock } from "../support/fixtures.mjs";

const runs = { numRuns: 400 };

// Text that is mostly the separators and blanks these readers split and trim on.
const awkwardPiece = fc.constantFrom(
  "\t",
  "\n",
  "\r",
  "\r\n",
  ",",
  '"',
  " ",
  "\u00a0",
  "\u3000",
  "\ufeff",
  "\u200f",
  "\0",
  "Door",
  "Drawer",
  "Part Number",
  "Qty",
  "Material",
  "PN-1",
  "pn-2",
  "-3",
  "0",
  "12",
  "1e3",
  "2.5",
  "99999999999999999999999",
  "__proto__",
);
const awkwardText = fc
  .array(fc.oneof(awkwardPiece, fc.string({ unit: "grapheme", maxLength: 6 })), { maxLength: 40 })
  .map((pieces) => pieces.join(""));

describe("opening a job file", () => {
  const anyValue = fc.jsonValue({ maxDepth: 3 });
  const memberName = fc.constantFrom(...documentMembers, "__proto__", "extra");
  const settingsName = fc.constantFrom(...Object.keys(defaultSettings()), "__proto__");
  // Objects that look like job files, with every member of any kind.
  const jobLike = fc.record(
    {
      top: fc.dictionary(memberName, anyValue, { maxKeys: 6 }),
      settings: fc.option(fc.dictionary(settingsName, anyValue, { maxKeys: 6 })),
      rows: fc.option(
        fc.array(fc.oneof(anyValue, fc.dictionary(fc.constantFrom(...columns), anyValue))),
      ),
    },
    { requiredKeys: ["top"] },
  );
  const fileText = fc.oneof(
    awkwardText,
    anyValue.map((value) => JSON.stringify(value)),
    jobLike.map(({ top, settings, rows }) => {
      const file = { ...top };
      if (settings) file.settings = settings;
      if (rows) file.rows = rows;
      return JSON.stringify(file);
    }),
    // __proto__ as an own member, as a hand-edited file may carry it.
    anyValue.map((value) => `{"__proto__": ${JSON.stringify(value)}, "rows": []}`),
  );

  function assertDocumentShape(doc) {
    assert.ok(isPlainObject(doc.job), "job");
    for (const key of ["customer", "name", "material", "sheet", "user", "date"]) {
      assert.ok(key in doc.job, `job.${key}`);
    }
    assert.ok(Array.isArray(doc.recentJobs), "recentJobs");
    assert.ok(Array.isArray(doc.rows) && doc.rows.length >= 28, "rows");
    for (const row of doc.rows) {
      assert.ok(isPlainObject(row), "row");
      for (const key of columns) assert.ok(row[key] !== undefined && row[key] !== null, key);
    }
    assert.ok(isPlainObject(doc.generated) && isPlainObject(doc.generated.dxf), "generated");
    assert.ok(Array.isArray(doc.partLibrary), "partLibrary");
    assert.ok(isPlainObject(doc.partJob) && isPlainObject(doc.partJob.quantities), "partJob");
    assert.ok(isPlainObject(doc.settings), "settings");
    assert.ok(Array.isArray(doc.settings.materials), "settings.materials");
    assert.ok(Array.isArray(doc.settings.quotes), "settings.quotes");
  }

  test("any text is refused with the notice or opens as a well-shaped document", () => {
    fc.assert(
      fc.property(fileText, (text) => {
        const opened = openJobFile(text);
        if (!opened.ok) {
          assert.equal(opened.notice, JOB_FILE_OPEN_FAILED);
          return;
        }
        assertDocumentShape(opened.state);
        // Saved again and reopened, the document comes back as it was.
        const again = openJobFile(jobFileText(opened.state));
        assert.ok(again.ok);
        assert.deepEqual(again.state, opened.state);
      }),
      runs,
    );
  });
});

describe("block paste", () => {
  test("writes only trimmed values into the grid's own columns", () => {
    const settings = defaultSettings();
    fc.assert(
      fc.property(
        awkwardText,
        fc.nat(30),
        fc.nat(columns.length - 1),
        (text, startRow, startCol) => {
          const rows = Array.from({ length: 28 }, () => rowWithMaterial("MDF"));
          const edit = createEdit(rows, () => rowWithMaterial("MDF"));
          pasteBlock(edit, parseBlock(text), { row: startRow, col: startCol }, settings);
          for (const step of edit.steps) {
            if (step.op !== "set") continue;
            assert.ok(columns.includes(step.key), step.key);
            assert.equal(typeof step.after, "string");
            assert.equal(step.after, step.after.trim());
          }
          for (const row of rows) assert.deepEqual(Object.keys(row).sort(), [...columns].sort());
        },
      ),
      runs,
    );
  });
});

describe("quantity lists", () => {
  const library = [
    { libraryKey: "1-0-PN-1.dxf", partNumber: "PN-1", material: "MDF" },
    { libraryKey: "1-1-PN-2.dxf", partNumber: "PN-2", material: "MDF" },
    { libraryKey: "__proto__", partNumber: "Door", material: "MDF" },
  ];

  test("any text sets only positive whole quantities of parts in the library", () => {
    fc.assert(
      fc.property(awkwardText, (text) => {
        for (const line of parseProductionList(text)) {
          assert.ok(Number.isInteger(line.quantity) && line.quantity >= 0, String(line.quantity));
        }
        const state = freshDocument(fixedClock());
        state.partLibrary = library.map((part) => ({ ...part }));
        state.partJob.quantities = { "1-0-PN-1.dxf": 4 };
        importProductionList(state, text);
        const quantities = state.partJob.quantities;
        assert.equal(Object.getPrototypeOf(quantities), Object.prototype);
        for (const [key, quantity] of Object.entries(quantities)) {
          assert.ok(
            library.some((part) => part.libraryKey === key),
            key,
          );
          assert.ok(Number.isInteger(quantity) && quantity > 0, `${key}: ${quantity}`);
        }
      }),
      runs,
    );
  });
});

describe("number formatting", () => {
  // Whole numbers with three-decimal fractions near the rounding edges, and any finite double.
  const nearEdges = fc
    .tuple(
      fc.integer({ min: -1e6, max: 1e6 }),
      fc.integer({ min: -2, max: 1002 }),
      fc.double({ min: -1e-6, max: 1e-6, noNaN: true }),
    )
    .map(([whole, thousandths, nudge]) => whole + thousandths / 1000 + nudge);
  const finite = fc.double({ noNaN: true, noDefaultInfinity: true });

  test("a formatted number reads back to the same text", () => {
    fc.assert(
      fc.property(fc.oneof(nearEdges, finite), (x) => {
        const text = fmt(x);
        assert.equal(fmt(toNumber(text)), text, `${x} wrote ${text}`);
      }),
      { numRuns: 2000 },
    );
  });

  // What fmt writes away from whole numbers: toFixed(3), which rounds the exact stored value,
  // less its trailing zeros. Exact halves of a thousandth and values a hair either side of one
  // are where a faster rounding would go wrong.
  test("away from whole numbers, the text is toFixed(3) less its trailing zeros", () => {
    const halves = fc
      .tuple(
        fc.integer({ min: -1e9, max: 1e9 }),
        fc.integer({ min: 0, max: 999 }),
        fc.constantFrom(0, 1e-13, -1e-13, 1e-9, -1e-9, 2e-4, -2e-4),
      )
      .map(([whole, thousandths, nudge]) => whole + (2 * thousandths + 1) / 2000 + nudge);
    const binary = fc
      .tuple(fc.integer({ min: -1e7, max: 1e7 }), fc.integer({ min: 1, max: 14 }))
      .map(([whole, bits]) => whole / 2 ** bits);
    fc.assert(
      fc.property(fc.oneof(halves, binary, finite), (x) => {
        const whole = Math.round(x);
        fc.pre(Math.abs(x - whole) >= 0.001 && Math.abs(x) < 1e20);
        const fixed = x.toFixed(3).replace(/\.?0+$/, "");
        assert.equal(fmt(x), fixed === "-0" ? "0" : fixed, String(x));
      }),
      { numRuns: 4000 },
    );
  });

  test("three-decimal values keep their last decimal", () => {
    const cases = [
      [1.001, "1.001"],
      [-2.999, "-2.999"],
      [2.0015, "2.002"],
      [1.0009, "1"],
      [0.001, "0.001"],
      [8.1875, "8.188"],
      [1000000.001, "1000000.001"],
    ];
    for (const [x, expected] of cases) assert.equal(fmt(x), expected, String(x));
  });
});
