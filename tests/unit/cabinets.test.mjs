// Parts grouped by cabinet: what the Cabinet column changes in the package and the labels with
// the setting on, that it changes nothing with it off, the order labels print in, and where
// part numbering starts.
import { describe, test } from "node:test";
import assert from "node:assert/strict";
import { freshDocument } from "../../src/engine/job/defaults.js";
import { jobFileText, openJobFile } from "../../src/engine/job/job-file.js";
import { loadSampleJob } from "../../src/engine/job/sample-job.js";
import { partLabels } from "../../src/engine/labels/part-labels.js";
import { buildPackage } from "../../src/engine/package.js";
import {
  firstPartNumber,
  gridColumnLabels,
  gridColumns,
  labelSequence,
} from "../../src/engine/cabinets.js";
import { entryTarget } from "../../src/engine/build-stops.js";
import { headerPasteNotice, pasteColumns } from "../../src/engine/grid/block-text.js";
import { partNumber } from "../../src/engine/layout/package-layout.js";
import { cutListRow, fixedClock } from "../support/fixtures.mjs";
import { fakeLayOutSheets } from "../support/fake-sheet-engine.mjs";
import { pieceRuns } from "../../src/engine/cut-list.js";
import { keptAnswer, sheetLayoutRequests } from "../../src/engine/layout/sheet-layout.js";

const clock = fixedClock();

function sampleDoc(settings = {}) {
  const doc = freshDocument(clock);
  loadSampleJob(doc, clock);
  Object.assign(doc.settings, settings);
  return doc;
}

// A small kitchen: two base cabinets typed out of order, a part of no cabinet between them.
function kitchen(settings = {}) {
  const doc = freshDocument(clock);
  doc.job = { ...doc.job, customer: "Shop", name: "Kitchen" };
  doc.rows = [
    cutListRow({ cabinet: "B10 Drawer Base", part: "Side", qty: "2", width: "23", length: "30" }),
    cutListRow({ part: "Filler", width: "3", length: "30" }),
    cutListRow({ cabinet: "B2 Sink Base", part: "Bottom", width: "23", length: "33" }),
    cutListRow({ cabinet: "B10 Drawer Base", part: "Back", width: "30", length: "34" }),
  ];
  Object.assign(doc.settings, { groupByCabinet: true, ...settings });
  return doc;
}

describe("with the setting off", () => {
  test("cabinets typed into rows change no byte of the package or the labels", () => {
    const plain = sampleDoc();
    const typed = sampleDoc({ labelOrder: "cabinet" });
    typed.rows.forEach((row, index) => {
      row.cabinet = `B${index % 3}`;
    });
    for (const cam of [false, true]) {
      plain.settings.dxfForCam = cam;
      typed.settings.dxfForCam = cam;
      assert.deepEqual(buildPackage(typed, null), buildPackage(plain, null), `CAM ${cam}`);
    }
    assert.deepEqual(partLabels(typed), partLabels(plain));
    assert.deepEqual(gridColumns(typed.settings), gridColumns(plain.settings));
  });

  test("a job file carries the cabinets and gives them back", () => {
    const doc = kitchen({ groupByCabinet: false });
    const opened = openJobFile(jobFileText(doc), freshDocument(clock)).state;
    assert.deepEqual(
      opened.rows.slice(0, 4).map((row) => row.cabinet ?? ""),
      ["B10 Drawer Base", "", "B2 Sink Base", "B10 Drawer Base"],
    );
    assert.equal(opened.settings.groupByCabinet, false);
  });
});

describe("with the setting on", () => {
  test("the label sheet names the cabinet under the part and the report lists each cabinet", () => {
    const generated = buildPackage(kitchen(), null);
    const blocks = generated.labels.split("=======================\n\n")[1].split("\n");
    assert.deepEqual(blocks.slice(0, 5), [
      "Side",
      "B10 Drawer Base",
      "23 x 30",
      "MDF",
      "-".repeat(23),
    ]);
    // The filler belongs to no cabinet: its label says nothing of one.
    assert.deepEqual(blocks.slice(10, 14), ["Filler", "3 x 30", "MDF", "-".repeat(23)]);
    const report = generated.report.split("\n");
    const from = report.indexOf("Parts by Cabinet");
    assert.deepEqual(report.slice(from - 1, -1), [
      "",
      "Parts by Cabinet",
      "B2 Sink Base: 1 pieces",
      "  1 x Bottom, 23 x 33, MDF",
      "B10 Drawer Base: 3 pieces",
      "  2 x Side, 23 x 30, MDF",
      "  1 x Back, 30 x 34, MDF",
      "No cabinet: 1 pieces",
      "  1 x Filler, 3 x 30, MDF",
    ]);
  });

  test("the grid's columns shift by one: pasted headers and build stops find their cells", () => {
    const keys = gridColumns({ groupByCabinet: true });
    assert.deepEqual(keys.slice(0, 3), ["cabinet", "part", "material"]);
    assert.deepEqual(entryTarget({ row: 2, keys: ["width"] }, { keys }), { row: 2, col: 5 });
    assert.deepEqual(entryTarget({ row: 2, keys: ["width"] }), { row: 2, col: 4 });
    const placed = pasteColumns([["Part", "Cabinet", "Width"]], keys);
    assert.deepEqual(placed.targets, [1, 0, 5]);
    assert.equal(
      headerPasteNotice(placed, gridColumnLabels({ groupByCabinet: true })),
      "Pasted from Excel by column names (Part, Cabinet, Width); the name line was not pasted.",
    );
  });

  test("each DXF label names its cabinet after the part", () => {
    const { dxf } = buildPackage(kitchen(), null);
    const text = Object.values(dxf)[0];
    const sideAt = text.indexOf("\n1\nSide\n");
    assert.ok(sideAt > 0);
    assert.ok(text.indexOf("\n1\nB10 Drawer Base\n", sideAt) > sideAt);
    assert.ok(!text.includes("\n1\nNo cabinet\n"));
  });

  test("labels print in cut-list order, or by cabinet with ties in cut-list order", () => {
    const cases = [
      ["cut list", ["Side", "Side", "Filler", "Bottom", "Back"]],
      ["cabinet", ["Bottom", "Side", "Side", "Back", "Filler"]],
      // Laid out in rows there are no sheets to sort by.
      ["sheet", ["Side", "Side", "Filler", "Bottom", "Back"]],
    ];
    for (const [labelOrder, parts] of cases) {
      const doc = kitchen({ labelOrder });
      assert.deepEqual(
        partLabels(doc).map((label) => label.part),
        parts,
        labelOrder,
      );
      const sheet = buildPackage(doc, null).labels.split("\n");
      const firstLines = sheet.filter((line, i) => sheet[i - 1] === "-".repeat(23) || i === 6);
      assert.deepEqual(firstLines, parts.slice(0, firstLines.length), `${labelOrder} label sheet`);
    }
    // Sorting by cabinet needs the Cabinet column: without it the labels keep cut-list order.
    const off = kitchen({ labelOrder: "cabinet", groupByCabinet: false });
    assert.deepEqual(
      partLabels(off).map((label) => label.part),
      ["Side", "Side", "Filler", "Bottom", "Back"],
    );
  });

  test("cabinets sort as a shop reads them, and by sheet within a cabinet", () => {
    const keys = [
      { cabinet: "B10", sheet: 0 },
      { cabinet: "b2", sheet: 1 },
      { cabinet: "", sheet: 0 },
      { cabinet: "B2", sheet: 0 },
      { cabinet: "U1", sheet: null },
    ];
    const keyOf = (i) => keys[i];
    assert.deepEqual(labelSequence(5, keyOf, "cabinet"), [3, 1, 0, 4, 2]);
    assert.deepEqual(labelSequence(5, keyOf, "sheet"), [0, 2, 3, 1, 4]);
    assert.deepEqual(labelSequence(5, keyOf, "cut list"), [0, 1, 2, 3, 4]);
  });
});

test("on sheets, labels print sheet by sheet, or cabinet by cabinet and sheet by sheet", () => {
  // Large pieces of two materials, so each takes sheets of its own and rows share sheets.
  const doc = kitchen({ sheetLayouts: true });
  doc.rows = [
    cutListRow({ cabinet: "B2", part: "A", material: "MDF", qty: "3", width: "40", length: "90" }),
    cutListRow({
      cabinet: "B1",
      part: "B",
      material: "Maple",
      qty: "2",
      width: "40",
      length: "90",
    }),
    cutListRow({ cabinet: "B2", part: "C", material: "MDF", qty: "1", width: "40", length: "90" }),
  ];
  const asked = sheetLayoutRequests(doc, pieceRuns(doc));
  const answers = asked.requests.map(({ request }) =>
    keptAnswer(request, fakeLayOutSheets(request)),
  );
  doc.generated = buildPackage(doc, answers);
  const order = (labelOrder) => {
    doc.settings.labelOrder = labelOrder;
    return partLabels(doc).map((label) => `${label.part} ${label.sheet.replace(/^.*Sheet /, "")}`);
  };
  assert.deepEqual(order("cut list"), [
    "A 1 of 4",
    "A 2 of 4",
    "A 3 of 4",
    "B 1 of 2",
    "B 2 of 2",
    "C 4 of 4",
  ]);
  assert.deepEqual(order("sheet"), [
    "A 1 of 4",
    "A 2 of 4",
    "A 3 of 4",
    "C 4 of 4",
    "B 1 of 2",
    "B 2 of 2",
  ]);
  assert.deepEqual(order("cabinet"), [
    "B 1 of 2",
    "B 2 of 2",
    "A 1 of 4",
    "A 2 of 4",
    "A 3 of 4",
    "C 4 of 4",
  ]);
  // The label sheet keeps the same order: the Maple pieces' labels come first.
  const sheet = buildPackage(doc, answers).labels;
  assert.ok(sheet.indexOf("\n2-1 B\n") > 0);
  assert.ok(sheet.indexOf("\n2-1 B\n") < sheet.indexOf("\n1-1 A\n"));
});

test("part numbering starts at the chosen number, and at 1 for anything that is not one", () => {
  const cases = [
    [undefined, 1],
    [1, 1],
    ["101", 101],
    [" 7 ", 7],
    ["0", 1],
    ["-3", 1],
    ["12.5", 1],
    ["abc", 1],
    ["", 1],
  ];
  for (const [setting, first] of cases) {
    assert.equal(firstPartNumber({ firstPartNumber: setting }), first, String(setting));
  }
  const labels = partLabels(kitchen({ firstPartNumber: "101" }));
  assert.deepEqual(
    labels.map((label) => label.partNumber),
    ["101-1", "101-2", "102", "103", "104"],
  );
  assert.equal(partNumber({ row: 3, copy: 0, copies: 1 }), "4");
});
