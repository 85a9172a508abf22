// Packages laid out on sheets, from the page's side: what the engine is asked, what refuses a
// build, and the package made from the engine's answers (here the stand-in engine's): one DXF
// per sheet that reads back, pieces where the answer put them, labels and report naming the
// sheets, and answers that no longer fit the cut list.
import { describe, test } from "node:test";
import assert from "node:assert/strict";
import { pieceRuns } from "../../src/engine/cut-list.js";
import { dxfReadBackProblem } from "../../src/engine/dxf/read-back.js";
import { freshDocument } from "../../src/engine/job/defaults.js";
import { loadSampleJob } from "../../src/engine/job/sample-job.js";
import { partLabels } from "../../src/engine/labels/part-labels.js";
import {
  distinctSheets,
  keptAnswer,
  sheetLayoutRequests,
  sheetLayoutSettings,
  sheetPackageLayout,
} from "../../src/engine/layout/sheet-layout.js";
import {
  buildPackage,
  checkedPackage,
  dxfPieceRows,
  packageMatches,
} from "../../src/engine/package.js";
import { fakeLayOutSheets } from "../support/fake-sheet-engine.mjs";
import { cutListRow, fixedClock } from "../support/fixtures.mjs";

function job(rows, settings = {}) {
  const doc = freshDocument(fixedClock());
  Object.assign(doc.job, { customer: "Acme", name: "Kitchen" });
  doc.rows = rows.map((cells) => cutListRow(cells));
  Object.assign(doc.settings, { sheetLayouts: true, ...settings });
  return doc;
}

function sampleJob(settings = {}) {
  const doc = freshDocument(fixedClock());
  loadSampleJob(doc, fixedClock());
  Object.assign(doc.settings, { sheetLayouts: true, ...settings });
  return doc;
}

// The engine's answers to every request, through `engine` (the stand-in unless given).
function answersFor(doc, engine = fakeLayOutSheets) {
  const asked = sheetLayoutRequests(doc, pieceRuns(doc));
  assert.ok(asked.ok, asked.notice);
  return asked.requests.map(({ request }) => keptAnswer(request, engine(request)));
}

// Every placement turned, as an engine with rotation would answer for a piece laid sideways.
function turningEngine(request) {
  const sideways = {
    ...request,
    pieces: request.pieces.map((p) => ({ ...p, width: p.length, length: p.width })),
  };
  const answer = fakeLayOutSheets(sideways);
  for (const sheet of answer.sheets) {
    for (const placement of sheet.placements) placement.rotated = true;
  }
  return answer;
}

describe("what the engine is asked", () => {
  test("one request per material, rows with their quantities, the settings as read", () => {
    const doc = job(
      [
        { part: "Side", qty: "2", width: "24", length: "30" },
        { part: "Door", material: "Oak", qty: "1", width: "15", length: "28" },
        { part: "Shelf", qty: "3", width: "11", length: "29" },
      ],
      {
        materials: [
          { name: "MDF", width: 49, length: 97 },
          { name: "Oak", width: "48", length: "96", grain: true },
        ],
        layoutCuts: "guillotine",
        layoutSpacing: "0.125",
        layoutMargin: "0",
        layoutRotation: false,
      },
    );
    const asked = sheetLayoutRequests(doc, pieceRuns(doc));
    assert.ok(asked.ok);
    const [mdf, oak] = asked.requests;
    assert.deepEqual(
      [mdf.group, mdf.material, oak.group, oak.material],
      ["MDF", "MDF", "Oak", "Oak"],
    );
    assert.deepEqual(mdf.request.sheets, [{ width: 49, length: 97 }]);
    assert.deepEqual(mdf.request.pieces, [
      { id: "0", width: 24, length: 30, quantity: 2, grain: false },
      { id: "2", width: 11, length: 29, quantity: 3, grain: false },
    ]);
    assert.deepEqual(oak.request.sheets, [{ width: 48, length: 96 }]);
    assert.equal(oak.request.pieces[0].grain, true);
    assert.deepEqual(
      [mdf.request.spacing, mdf.request.margin, mdf.request.cuts, mdf.request.rotation],
      [0.125, 0, "guillotine", false],
    );
  });

  test("settings as typed read with their defaults", () => {
    const cases = [
      // settings, cuts, spacing, margin, rotation
      [{}, "free", 0.25, 0.5, true],
      [{ layoutCuts: "guillotine", layoutRotation: false }, "guillotine", 0.25, 0.5, false],
      [{ layoutCuts: "saw", layoutSpacing: "", layoutMargin: " " }, "free", 0.25, 0.5, true],
      [{ layoutSpacing: "0", layoutMargin: "0.75 in" }, "free", 0, 0.75, true],
      [{ units: "mm", layoutSpacing: "", layoutMargin: "" }, "free", 6, 12, true],
    ];
    for (const [settings, cuts, spacing, margin, rotation] of cases) {
      assert.deepEqual(
        sheetLayoutSettings(settings),
        { cuts, spacing, margin, rotation },
        JSON.stringify(settings),
      );
    }
  });

  test("grouping off asks once per material, all in one group", () => {
    const doc = sampleJob({ groupDxfByMaterial: false });
    const asked = sheetLayoutRequests(doc, pieceRuns(doc));
    assert.deepEqual(
      asked.requests.map((r) => [r.group, r.material]),
      [
        ["All Materials", "White Melamine"],
        ["All Materials", "Maple Plywood"],
        ["All Materials", "MDF"],
      ],
    );
  });
});

describe("bad input refuses the build with one notice", () => {
  test("a piece larger than its sheet less the trim, or a sheet size that does not read", () => {
    const big = { part: "Gable", width: "30", length: "96.5" };
    const wide = { part: "Top", width: "50", length: "40" };
    const cases = [
      // rows, settings, notice ("" when it is laid out)
      [
        [big],
        {},
        "Row 1 (Gable 30 x 96.5) does not fit on a MDF sheet: the usable size is 48 x 96 after the 0.5 trim. No package was made.",
      ],
      [[big], { layoutMargin: "0.25" }, ""],
      // 50 across a 48 usable width fits only turned, and a piece with grain is never turned.
      [[wide], {}, ""],
      [
        [wide],
        { layoutRotation: false },
        "Row 1 (Top 50 x 40) does not fit on a MDF sheet: the usable size is 48 x 96 after the 0.5 trim. No package was made.",
      ],
      [
        [{ ...wide, material: "Oak" }],
        {},
        "Row 1 (Top 50 x 40) does not fit on a Oak sheet: the usable size is 48 x 96 after the 0.5 trim. No package was made.",
      ],
      [
        [{ material: "Odd" }],
        {},
        "The sheet size of Odd cannot be read (49 x blank); set its width and length in Settings. No package was made.",
      ],
    ];
    for (const [rows, settings, notice] of cases) {
      const doc = job(rows, settings);
      doc.settings.materials.push({ name: "Oak", width: 49, length: 97, grain: true });
      doc.settings.materials.push({ name: "Odd", width: 49, length: "" });
      const asked = sheetLayoutRequests(doc, pieceRuns(doc));
      assert.equal(asked.ok ? "" : asked.notice, notice, JSON.stringify([rows, settings]));
    }
  });
});

describe("the package laid out on sheets", () => {
  test("one DXF per sheet in either form, each reading back with its outline and pieces", () => {
    for (const dxfForCam of [false, true]) {
      const doc = sampleJob({ dxfForCam, drawSheetOutlineForCam: true });
      const checked = checkedPackage(doc, answersFor(doc));
      assert.ok(checked.ok, checked.notice);
      const { dxf } = checked.generated;
      const counts = Object.fromEntries(
        Object.entries(dxfPieceRows({ ...doc, generated: checked.generated })).map(
          ([name, rows]) => [name, rows.length],
        ),
      );
      assert.deepEqual(counts, {
        "Sample Cabinet Shop - Smith Kitchen - White Melamine - Sheet 1 of 3.dxf": 5,
        "Sample Cabinet Shop - Smith Kitchen - White Melamine - Sheet 2 of 3.dxf": 4,
        "Sample Cabinet Shop - Smith Kitchen - White Melamine - Sheet 3 of 3.dxf": 1,
        "Sample Cabinet Shop - Smith Kitchen - Maple Plywood - Sheet 1 of 1.dxf": 2,
        "Sample Cabinet Shop - Smith Kitchen - MDF - Sheet 1 of 1.dxf": 3,
      });
      for (const [name, text] of Object.entries(dxf)) {
        assert.equal(dxfReadBackProblem(text, counts[name], dxfForCam, 1), "", name);
        assert.match(
          text,
          dxfForCam
            ? /\n8\nSHEET\n66\n1\n/
            : /^0\nSECTION\n2\nENTITIES\n0\nLINE\n8\nSHEET\n10\n0\n20\n0\n/,
        );
      }
      // A file without its sheet's outline is not one sheet's layout.
      const [name, text] = Object.entries(dxf)[4];
      assert.equal(
        dxfReadBackProblem(text, counts[name], dxfForCam, 0),
        "1 sheet outlines for 0 sheets",
      );
    }
  });

  // CAM programs cut every layer whatever its state, so only the switch brings the outline in.
  test("the sheet outline is drawn by default in the plain form only, and either way on request", () => {
    const cases = [
      [{}, true],
      [{ drawSheetOutline: false }, false],
      [{ dxfForCam: true }, false],
      [{ dxfForCam: true, drawSheetOutlineForCam: true }, true],
      // A plain form's switch does not reach the CAM form.
      [{ dxfForCam: true, drawSheetOutline: true }, false],
    ];
    for (const [settings, drawn] of cases) {
      const doc = sampleJob(settings);
      const checked = checkedPackage(doc, answersFor(doc));
      assert.ok(checked.ok, checked.notice);
      for (const text of Object.values(checked.generated.dxf)) {
        assert.equal(/\n8\nSHEET\n/.test(text), drawn, JSON.stringify(settings));
        // The CAM form names the layer SHEET in its table only when something is on it, and
        // does not plot it.
        assert.equal(
          /\n2\nSHEET\n62\n8\n6\nCONTINUOUS\n290\n0\n/.test(text),
          drawn && settings.dxfForCam === true,
        );
      }
    }
  });

  test("pieces lie where the answer put them, the sheet's length along x; a turned piece keeps its size on its label", () => {
    const doc = job([{ part: "Door", qty: "2", width: "15", length: "28" }]);
    const answers = answersFor(doc, turningEngine);
    const laid = sheetPackageLayout(doc, pieceRuns(doc), answers);
    const [file] = laid.files;
    const [first, second] = answers[0].sheets[0].placements;
    assert.deepEqual(
      file.placed.map(({ x, y, piece }) => [x, y, piece.width, piece.length]),
      [
        [first.y, first.x, 28, 15],
        [second.y, second.x, 28, 15],
      ],
    );
    const text = buildPackage(doc, answers).dxf[file.fileName];
    assert.match(text, /\n1\n15 x 28\n/);
    assert.doesNotMatch(text, /28 x 15/);
  });

  test("labels and the report name material and sheet; printed labels keep their QR text", () => {
    const doc = sampleJob();
    const generated = buildPackage(doc, answersFor(doc));
    const sheetLines = generated.labels.split("\n").filter((line) => / · Sheet /.test(line));
    assert.equal(sheetLines.length, 15);
    assert.deepEqual(
      [...new Set(sheetLines)],
      [
        "White Melamine · Sheet 1 of 3",
        "White Melamine · Sheet 2 of 3",
        "White Melamine · Sheet 3 of 3",
        "Maple Plywood · Sheet 1 of 1",
        "MDF · Sheet 1 of 1",
      ],
    );
    // Each block leads with its part number: the row, and the copy of a row of several.
    const lines = generated.labels.split("\n");
    const firstLines = lines.filter(
      (_, index) => index > 5 && (lines[index - 1] === "" || lines[index - 1] === "-".repeat(23)),
    );
    assert.equal(firstLines.length, 15);
    assert.deepEqual(firstLines.slice(3, 6), [
      "1-4 Upper Door",
      "2-1 Base Shelf",
      "2-2 Base Shelf",
    ]);
    assert.equal(firstLines[14], "4-3 Toe Kick");
    assert.ok(
      generated.report.endsWith(
        "White Melamine: 10 pieces, 3 sheet(s) laid out, 45% used\n" +
          "Maple Plywood: 2 pieces, 1 sheet(s) laid out, 35% used\n" +
          "MDF: 3 pieces, 1 sheet(s) laid out, 27% used\n",
      ),
      generated.report,
    );
    doc.generated = generated;
    const labels = partLabels(doc);
    assert.deepEqual(
      labels.map((label) => label.sheet),
      sheetLines,
    );
    assert.deepEqual(
      labels.slice(0, 5).map((label) => label.partNumber),
      ["1-1", "1-2", "1-3", "1-4", "2-1"],
    );
    assert.equal(labels[0].code, "Smith Kitchen/Upper Door/1");
  });

  test("DXF labels on sheets lead with the part number in both forms; in rows they do not", () => {
    const rows = [
      { part: "Door", qty: "2", width: "15", length: "28" },
      // Too small for its name in the CAM form; its part number alone still fits.
      { part: "Verylongname", qty: "1", width: "0.8", length: "3" },
    ];
    const cases = [
      // settings, texts the files hold, texts they must not
      [{ dxfForCam: false }, ["1-1 Door", "1-2 Door", "2 Verylongname"], ["Door"]],
      [{ dxfForCam: true }, ["1-1 Door", "1-2 Door", "2"], ["Door", "Verylongname"]],
      [{ dxfForCam: false, sheetLayouts: false }, ["Door", "Verylongname"], ["1-1 Door", "2"]],
      [{ dxfForCam: true, sheetLayouts: false }, ["Door"], ["1-1 Door", "2"]],
    ];
    for (const [settings, present, absent] of cases) {
      const doc = job(rows, settings);
      const texts = Object.values(buildPackage(doc, answersFor(job(rows))).dxf)
        .join("")
        .split("\n");
      const written = new Set(texts.filter((_, index) => texts[index - 1] === "1"));
      for (const text of present)
        assert.ok(written.has(text), `${text} ${JSON.stringify(settings)}`);
      for (const text of absent)
        assert.ok(!written.has(text), `${text} ${JSON.stringify(settings)}`);
    }
  });

  test("a sheet's DXF names its material and sheet in the trim along its bottom edge", () => {
    const title = (x, y, height) =>
      `\n0\nTEXT\n8\nTEXT\n10\n${x}\n20\n${y}\n30\n0\n40\n${height}\n1\nMDF - Sheet 1 of 1\n`;
    const cases = [
      // settings, the title's TEXT or null when the file has none
      [{}, title(0.5, 0.1, 0.3)],
      [{ dxfForCam: true }, title(0.5, 0.1, 0.3)],
      [{ layoutMargin: "1" }, title(1, 0.2, 0.6)],
      // No room in a trim this narrow, nor without labels.
      [{ layoutMargin: "0.25" }, null],
      [{ includeDxfText: false }, null],
    ];
    for (const [settings, expected] of cases) {
      const doc = job([{ part: "Back", material: "MDF", width: "30", length: "40" }], settings);
      const [text] = Object.values(buildPackage(doc, answersFor(doc)).dxf);
      const named = text.includes("\n1\nMDF - Sheet 1 of 1\n");
      if (expected === null) assert.equal(named, false, JSON.stringify(settings));
      else assert.ok(text.includes(expected), `${JSON.stringify(settings)}\n${text}`);
    }
  });

  test("with all materials in one file group, a sheet line names its material and the group", () => {
    const doc = sampleJob({ groupDxfByMaterial: false });
    const laid = sheetPackageLayout(doc, pieceRuns(doc), answersFor(doc));
    assert.deepEqual(
      laid.files.map((file) => file.sheet.label),
      [
        "White Melamine · All Materials Sheet 1 of 5",
        "White Melamine · All Materials Sheet 2 of 5",
        "White Melamine · All Materials Sheet 3 of 5",
        "Maple Plywood · All Materials Sheet 4 of 5",
        "MDF · All Materials Sheet 5 of 5",
      ],
    );
  });

  test("answers for another cut list lay nothing out: the stored package is stale", () => {
    const doc = sampleJob();
    const answers = answersFor(doc);
    doc.generated = buildPackage(doc, answers);
    assert.equal(packageMatches(doc), true);
    const cases = [
      (d) => (d.rows[0].qty = "5"),
      (d) => (d.settings.layoutSpacing = "0.5"),
      (d) => (d.settings.materials[0].width = "48"),
      (d) => (d.settings.sheetLayouts = false),
    ];
    for (const edit of cases) {
      const edited = structuredClone(doc);
      edit(edited);
      assert.equal(packageMatches(edited), false, edit.toString());
    }
    const edited = structuredClone(doc);
    edited.rows[0].qty = "5";
    assert.equal(checkedPackage(edited).ok, false);
    assert.deepEqual(dxfPieceRows(edited), {});
  });

  test("kept answers spoiled in a job file lay nothing out and raise nothing", () => {
    const doc = sampleJob();
    const good = answersFor(doc);
    const spoil = [
      (answers) => (answers[0].sheets = "many"),
      (answers) => (answers[0].sheets[0] = null),
      (answers) => (answers[0].sheets[0].placements = {}),
      (answers) => (answers[0].sheets[0].placements[0].x = "1"),
      (answers) => (answers[0].sheets[0].width = null),
      (answers) => (answers[0].sheets[0].placements[0].id = "99"),
      (answers) => answers[0].sheets[0].placements.push(answers[0].sheets[0].placements[0]),
      (answers) => (answers[0] = null),
    ];
    for (const edit of spoil) {
      const answers = structuredClone(good);
      edit(answers);
      assert.equal(buildPackage(doc, answers), null, edit.toString());
    }
  });

  test("identical sheets are told apart only by their number", () => {
    const doc = job([
      { part: "Panel", qty: "3", width: "40", length: "90" },
      { part: "Strip", qty: "1", width: "4", length: "90" },
    ]);
    const laid = sheetPackageLayout(doc, pieceRuns(doc), answersFor(doc));
    assert.deepEqual(
      distinctSheets(laid.files).map(({ file, numbers }) => [file.sheet.number, numbers]),
      // The strip shares the last panel's sheet.
      [
        [1, [1, 2]],
        [3, [3]],
      ],
    );
  });
});

describe("with sheet layouts off", () => {
  test("the package is the rows form, whatever answers the document keeps", () => {
    const rowsForm = sampleJob({ sheetLayouts: false });
    const before = buildPackage(rowsForm);
    const withAnswers = structuredClone(rowsForm);
    withAnswers.generated = { ...before, sheetLayouts: answersFor(sampleJob()) };
    const defaults = freshDocument(fixedClock());
    loadSampleJob(defaults, fixedClock());
    for (const key of [
      "sheetLayouts",
      "layoutCuts",
      "layoutSpacing",
      "layoutMargin",
      "layoutRotation",
    ]) {
      delete defaults.settings[key];
    }
    for (const doc of [withAnswers, defaults]) {
      assert.deepEqual(buildPackage(doc), before);
      assert.equal(buildPackage(doc).sheetLayouts, undefined);
    }
  });
});
