import { test } from "node:test";
import assert from "node:assert/strict";
import { camText } from "../../src/engine/dxf/cam-text.js";
import { buildCamDxf, camLabel } from "../../src/engine/dxf/cam-writer.js";
import { dxfReadBackProblem } from "../../src/engine/dxf/read-back.js";
import { labelInset, strokeTextWidth } from "../../src/engine/dxf/label-metrics.js";
import { buildDxf } from "../../src/engine/dxf/writer.js";
import { dxfLayoutSettings, packageGroups } from "../../src/engine/layout/package-layout.js";
import { defaultSettings, freshDocument } from "../../src/engine/job/defaults.js";
import { loadSampleJob } from "../../src/engine/job/sample-job.js";
import {
  buildPackage,
  generatePackage,
  packageDxfForm,
  piecesTooSmallForLabel,
  storedPackageLayout,
} from "../../src/engine/package.js";
import { dxfFormNote, tooSmallForLabelNote } from "../../src/engine/screen-status.js";
import { expandedRows } from "../../src/engine/cut-list.js";
import { cutListRow, fixedClock } from "../support/fixtures.mjs";

function piece(cells) {
  return { part: "", notes: "", front: "", back: "", left: "", right: "", ...cells };
}

const ALL_EDGES = { front: "X", back: "X", left: "X", right: "X" };

// Typed text, its value in the file, and the text readers draw for it. The drawn text was
// checked with LibreCAD's dxf2pdf and ezdxf's plain_text; AutoCAD's rules ("%%" followed by
// anything is a control sequence, "%%c" the diameter sign) give the same.
test("label text keeps what a shop wrote, in printable ASCII and DXF escapes", () => {
  const cases = [
    ["Shelf 23½", "Shelf 23 1/2", "Shelf 23 1/2"],
    ["½ inch", "1/2 inch", "1/2 inch"],
    ["45° bevel", "45%%d bevel", "45° bevel"],
    ["Ø8 holes ± 0.5", "%%c8 holes %%p 0.5", "Ø8 holes ± 0.5"],
    ["100% oak", "100% oak", "100% oak"],
    ["50%", "50%", "50%"],
    ["%c stays", "%c stays", "%c stays"],
    ["%%c as typed", "% %c as typed", "% %c as typed"],
    ["100%%", "100% %", "100% %"],
    ["%%%d", "% % %d", "% % %d"],
    ["%Ø", "% %%c", "% Ø"],
    ["%°", "% %%d", "% °"],
    ["Café naïve Façade", "Cafe naive Facade", "Cafe naive Facade"],
    // AutoCAD and ezdxf draw "^ " as a caret; LibreCAD draws the space as well.
    ["x^2", "x^ 2", "x^2"],
    ['say "hi" 😀', 'say "hi"', 'say "hi"'],
    ["  two\r\nlines {x} ", "two lines x", "two lines x"],
    ["😀😀", "", ""],
  ];
  for (const [typed, text, shown] of cases) {
    assert.deepEqual(camText(typed), { text, shown }, typed);
  }
  for (const long of ["%".repeat(200), "Ø".repeat(100), "%Ø".repeat(60)]) {
    const { text } = camText(long);
    assert.ok(text.length <= 250, "stays within a value's length");
    assert.ok(!/%%[^cdp]|%%$/.test(text), `never splits an escape: ${text.slice(-6)}`);
  }
});

test("labels stay inside their rectangles, shedding lines and then the label", () => {
  const layout = dxfLayoutSettings(defaultSettings());
  const cases = [
    [
      piece({ part: "Upper Door", ...ALL_EDGES, notes: "Label face side" }),
      14.75,
      30,
      ["Upper Door", "14.75 x 30", "EB: All 4", "Label face side"],
    ],
    [
      piece({ part: "Filler", ...ALL_EDGES, notes: "Paint grade" }),
      1.5,
      3,
      ["Filler", "1.5 x 3", "EB: All 4"],
    ],
    [piece({ part: "Tiny", notes: "x" }), 1.2, 2, ["Tiny", "1.2 x 2"]],
    [piece({ part: "N".repeat(80), front: "x" }), 24, 3, []],
    [piece({ part: "Tiny" }), 1, 1, []],
    [piece({ part: "Strip" }), 0.25, 96, []],
    [piece({ part: "Backwards" }), -5, 10, []],
    // Wide capitals fit by their own widths, where an average width would let them run over.
    [piece({ part: "WWW MMM" }), 3, 6, ["WWW MMM", "3 x 6"]],
    [piece({ part: "WWWWWWWWWW" }), 1, 3.2, []],
    [piece({ part: "iiiiiiiiii" }), 1, 3.2, ["iiiiiiiiii"]],
  ];
  for (const [p, w, l, expected] of cases) {
    const full = { ...p, width: w, length: l };
    const lines = camLabel(full, 10, 20, w, l, layout);
    const right = 10 + l - labelInset(w, l);
    assert.deepEqual(
      lines.map((line) => line.text),
      expected,
      `${w} x ${l}`,
    );
    lines.forEach((line, index) => {
      const where = `${w} x ${l}: ${line.text}`;
      assert.ok(line.height >= layout.minHeight && line.height <= layout.maxHeight, where);
      assert.ok(line.x > 10 && line.y > 20 && line.y + line.height < 20 + w, where);
      const drawn = strokeTextWidth(camText(line.text).shown) * line.height;
      assert.ok(line.x + drawn <= right + 1e-9, `${where} runs past the inset`);
      if (index > 0) assert.ok(line.y + line.height <= lines[index - 1].y, `${where} overlaps`);
    });
  }
});

function samplePackage(cam) {
  const doc = freshDocument(fixedClock());
  loadSampleJob(doc, fixedClock());
  doc.settings.dxfForCam = cam;
  return doc;
}

test("the setting chooses the form; off, the package holds the default form's bytes", () => {
  const off = samplePackage(false);
  const groups = packageGroups(off, expandedRows(off));
  assert.deepEqual(
    Object.values(buildPackage(off).dxf),
    groups.map((group) => buildDxf(group.pieces, off.settings)),
  );
  const on = samplePackage(true);
  const result = generatePackage(on, fixedClock());
  assert.equal(result.ok, true);
  const texts = Object.values(on.generated.dxf);
  assert.deepEqual(
    texts,
    groups.map((group) => buildCamDxf(group.pieces, on.settings)),
  );
  assert.ok(
    texts.every((text) => text.startsWith("0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1009\n")),
  );
  assert.ok(texts.every((text) => !text.includes("\nLINE\n")));
});

test("the package names its DXF form and counts the pieces too small for a label", () => {
  const cases = [
    [true, "cam", 3, "3 pieces too small for a label"],
    [false, "plain", 0, ""],
  ];
  for (const [cam, form, tooSmall, note] of cases) {
    const doc = samplePackage(cam);
    doc.rows.push(cutListRow({ part: "Tiny", qty: "3", width: "1", length: "1" }));
    doc.rows.push(cutListRow({ part: "Flat", qty: "1", width: "-2", length: "5" }));
    generatePackage(doc, fixedClock());
    assert.equal(packageDxfForm(doc.generated), form);
    assert.equal(piecesTooSmallForLabel(storedPackageLayout(doc)), tooSmall);
    assert.equal(tooSmallForLabelNote(tooSmall), note);
  }
  assert.equal(tooSmallForLabelNote(1), "1 piece too small for a label");
  assert.match(dxfFormNote("plain"), /millimetres/);
  assert.equal(packageDxfForm({ dxf: {} }), "");
});

test("the read-back finds a broken file in either form", () => {
  const pieces = [
    piece({ part: "A", width: 10, length: 20 }),
    piece({ part: "B", width: 5, length: 8 }),
  ];
  const cam = buildCamDxf(pieces, defaultSettings());
  const plain = buildDxf(pieces, defaultSettings());
  assert.equal(dxfReadBackProblem(cam, 2, true), "");
  assert.equal(dxfReadBackProblem(plain, 2, false), "");
  const firstVertex = cam.indexOf("0\nVERTEX\n");
  const secondVertex = cam.indexOf("0\nVERTEX\n", firstVertex + 1);
  const cases = [
    [cam.slice(0, -1), true, "the text does not end with a line feed"],
    [cam.replace("70\n1\n0\nVERTEX", "70\n0\n0\nVERTEX"), true, "a POLYLINE is not closed on CUT"],
    [cam.slice(0, firstVertex) + cam.slice(secondVertex), true, "a POLYLINE has not four VERTEX"],
    [cam.replace("0\nSEQEND\n8\nCUT\n", ""), true, "a POLYLINE has no SEQEND"],
    [cam.replace("ENDSEC\n0\nEOF\n", "ENDSEC\n"), true, "there is no EOF"],
    [cam.replace("\nA\n", "\nÅ\n"), true, "a value holds characters outside printable ASCII"],
    [cam, false, "the sections are HEADER TABLES ENTITIES, not ENTITIES"],
    [plain.replace("\n10\n", "\nX\n"), false, "line 9 is no group code: X"],
    [plain.replace("0\nLINE\n8\nCUT\n", "0\nLINE\n8\nTEXT\n"), false, "a LINE is off CUT"],
  ];
  for (const [text, isCam, expected] of cases) {
    assert.equal(dxfReadBackProblem(text, 2, isCam), expected, expected);
  }
  assert.equal(dxfReadBackProblem(cam, 3, true), "2 outlines for 3 pieces");
});
