// The package screen's model of a package laid out on sheets: sections per material with
// their counts and use, identical sheets as one diagram, the diagram "go to sheet" names, and
// the Generated Files list told compactly for a long package.
import { describe, test } from "node:test";
import assert from "node:assert/strict";
import {
  ALL_MATERIALS,
  LISTED_IN_FULL,
  generatedFileLines,
  packageSheets,
  sheetTarget,
} from "../../src/engine/package-sheets.js";
import { pieceRuns } from "../../src/engine/cut-list.js";
import { freshDocument } from "../../src/engine/job/defaults.js";
import { keptAnswer, sheetLayoutRequests } from "../../src/engine/layout/sheet-layout.js";
import { buildPackage, storedPackageLayout } from "../../src/engine/package.js";
import { fakeLayOutSheets } from "../support/fake-sheet-engine.mjs";

// A sheet file as the layout makes it; `part` names its one piece, so equal parts make
// identical sheets.
function sheetFile(group, material, number, count, part, used = 0.5) {
  const piece = { part, width: 20, length: 40, material };
  return {
    name: group,
    fileName: `Shop - Job - ${group} - Sheet ${number} of ${count}.dxf`,
    placed: [{ piece, x: 0.5, y: 0.5, row: 0, copy: 1 }],
    sheet: {
      material,
      width: 49,
      length: 97,
      used,
      number,
      count,
      label: `Sheet ${number} of ${count}`,
    },
  };
}

// White Melamine: 3 sheets, sheets 2 and 3 identical; MDF: 2 sheets.
const grouped = [
  sheetFile("White Melamine", "White Melamine", 1, 3, "Gable", 0.9),
  sheetFile("White Melamine", "White Melamine", 2, 3, "Shelf", 0.5),
  sheetFile("White Melamine", "White Melamine", 3, 3, "Shelf", 0.5),
  sheetFile("MDF", "MDF", 1, 2, "Door", 0.2),
  sheetFile("MDF", "MDF", 2, 2, "Panel", 0.4),
];

describe("sheets of a package per material", () => {
  test("each material's count and use, identical sheets as one diagram", () => {
    const sheets = packageSheets(grouped);
    assert.equal(sheets.count, 5);
    assert.deepEqual(
      sheets.sections.map(({ name, count, percent, first, last, cards }) => ({
        name,
        count,
        percent,
        first,
        last,
        cards,
      })),
      [
        // (0.9 + 0.5 + 0.5) / 3 sheets of one size
        { name: "White Melamine", count: 3, percent: 63, first: 1, last: 3, cards: [0, 1] },
        { name: "MDF", count: 2, percent: 30, first: 1, last: 2, cards: [2, 3] },
      ],
    );
    assert.deepEqual(
      sheets.cards.map((card) => [card.file.fileName, card.numbers, card.section]),
      [
        [grouped[0].fileName, [1], 0],
        [grouped[1].fileName, [2, 3], 0],
        [grouped[3].fileName, [1], 1],
        [grouped[4].fileName, [2], 1],
      ],
    );
  });

  test("with grouping off, each material of the one group is a section of its own", () => {
    // One group numbers its sheets through its materials: MDF's are sheets 3 and 4 of 4.
    const files = [
      sheetFile("All Materials", "White Melamine", 1, 4, "Gable"),
      sheetFile("All Materials", "White Melamine", 2, 4, "Gable"),
      sheetFile("All Materials", "MDF", 3, 4, "Door"),
      sheetFile("All Materials", "", 4, 4, "Back"),
    ];
    const sheets = packageSheets(files);
    assert.deepEqual(
      sheets.sections.map(({ name, count, first, last }) => [name, count, first, last]),
      [
        ["White Melamine", 2, 1, 2],
        ["MDF", 1, 3, 3],
        ["Unspecified", 1, 4, 4],
      ],
    );
    assert.deepEqual(sheetTarget(sheets, 1, "3"), { ok: true, card: 1 });
    assert.equal(sheetTarget(sheets, 1, "1").ok, false);
  });

  test("the layout of a real package: one section per material, every sheet reachable", () => {
    const doc = freshDocument();
    doc.settings.sheetLayouts = true;
    doc.rows = ["White Melamine", "MDF", "White Melamine"].map((material, i) => ({
      part: `Part ${i}`,
      material,
      qty: "6",
      width: "20",
      length: "45",
    }));
    const asked = sheetLayoutRequests(doc, pieceRuns(doc));
    const answers = asked.requests.map(({ request }) =>
      keptAnswer(request, fakeLayOutSheets(request)),
    );
    doc.generated = buildPackage(doc, answers);
    const files = storedPackageLayout(doc).files;
    const sheets = packageSheets(files);
    assert.deepEqual(
      sheets.sections.map((section) => section.name),
      ["White Melamine", "MDF"],
    );
    assert.equal(
      sheets.sections.reduce((sum, section) => sum + section.count, 0),
      files.length,
    );
    for (let k = 1; k <= files.length; k += 1) {
      const { card } = sheetTarget(sheets, ALL_MATERIALS, String(k));
      assert.ok(sheets.cards[card].numbers.includes(files[k - 1].sheet.number));
      assert.equal(sheets.cards[card].file.name, files[k - 1].name);
    }
  });
});

describe("go to sheet", () => {
  const sheets = packageSheets(grouped);
  const cases = [
    // choice, typed, answer
    [ALL_MATERIALS, "1", { ok: true, card: 0 }],
    // The package's sheets counted through: the fourth is MDF's first.
    [ALL_MATERIALS, "4", { ok: true, card: 2 }],
    [ALL_MATERIALS, " 5 ", { ok: true, card: 3 }],
    // An identical sheet goes to the diagram that stands for it.
    [0, "3", { ok: true, card: 1 }],
    [1, "2", { ok: true, card: 3 }],
    [1, "3", { ok: false, notice: "No sheet 3: MDF has sheets 1 to 2." }],
    [ALL_MATERIALS, "0", { ok: false, notice: "No sheet 0: the package has sheets 1 to 5." }],
    [ALL_MATERIALS, "6", { ok: false, notice: "No sheet 6: the package has sheets 1 to 5." }],
    [0, "2.5", { ok: false, notice: "No sheet 2.5: White Melamine has sheets 1 to 3." }],
    [0, "", { ok: false, notice: "Type a sheet number: White Melamine has sheets 1 to 3." }],
  ];
  for (const [choice, typed, answer] of cases) {
    test(`${choice === ALL_MATERIALS ? "all" : sheets.sections[choice].name}, "${typed}"`, () => {
      assert.deepEqual(sheetTarget(sheets, choice, typed), answer);
    });
  }

  test("a material of one sheet names it", () => {
    const one = packageSheets([sheetFile("MDF", "MDF", 1, 1, "Door")]);
    assert.equal(sheetTarget(one, 0, "2").notice, "No sheet 2: MDF has sheet 1.");
  });
});

describe("Generated Files of a long package", () => {
  test("a short list names every file", () => {
    const names = [...grouped.map((file) => file.fileName), "Labels.txt", "Report.txt"];
    assert.deepEqual(
      generatedFileLines(names, packageSheets(grouped)),
      names.map((name) => ({ name })),
    );
  });

  test("a long list tells each material's sheet files in one line", () => {
    const files = [
      ...Array.from({ length: LISTED_IN_FULL }, (_, i) =>
        sheetFile("White Melamine", "White Melamine", i + 1, LISTED_IN_FULL, `P${i}`),
      ),
      sheetFile("MDF", "MDF", 1, 1, "Door"),
    ];
    const names = [...files.map((file) => file.fileName), "Labels.txt", "Report.txt"];
    assert.deepEqual(generatedFileLines(names, packageSheets(files)), [
      { section: "White Melamine", names: names.slice(0, LISTED_IN_FULL) },
      { name: files[LISTED_IN_FULL].fileName },
      { name: "Labels.txt" },
      { name: "Report.txt" },
    ]);
  });

  test("without its sheets (no longer laid out by this cut list), the DXFs are one line", () => {
    const names = [
      ...Array.from({ length: LISTED_IN_FULL }, (_, i) => `Sheet ${i + 1}.dxf`),
      "Labels.txt",
      "Report.txt",
    ];
    assert.deepEqual(generatedFileLines(names, packageSheets([])), [
      { section: null, names: names.slice(0, LISTED_IN_FULL) },
      { name: "Labels.txt" },
      { name: "Report.txt" },
    ]);
  });
});
