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
test("label text keeps what a shop wrote: what a stroke font draws as itself, the rest spelled in it", () => {
  const cases = [
    // typed, written, drawn by a reader without caret notation
    ["Shelf 23½", "Shelf 23½", "Shelf 23½"],
    ["45° bevel", "45° bevel", "45° bevel"],
    ["Ø8 holes ± 0.5 ⌀6", "Ø8 holes ± 0.5 ⌀6", "Ø8 holes ± 0.5 ⌀6"],
    ["Café naïve Façade", "Café naïve Façade", "Café naïve Façade"],
    // Outside the font: spelled in it.
    ["23⅜ and ⅝", "23 3/8 and 5/8", "23 3/8 and 5/8"],
    ["“Œuvre” – ½€", '"OEuvre" - ½EUR', '"OEuvre" - ½EUR'],
    ["100% oak", "100% oak", "100% oak"],
    ["50%", "50%", "50%"],
    ["%c stays", "%c stays", "%c stays"],
    ["%%c as typed", "% %c as typed", "% %c as typed"],
    ["100%%", "100% %", "100% %"],
    ["%%%d", "% % %d", "% % %d"],
    ["%Ø", "%Ø", "%Ø"],
    // "^ " is a caret where caret notation is read; elsewhere its space is drawn, so it stands
    // for the space after the caret when there is one.
    ["x^2", "x^ 2", "x^ 2"],
    ["a ^ b", "a ^ b", "a ^ b"],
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
    // Taller than wide: turned, the long name fits along the piece; a longer one fits no way.
    [piece({ part: "N".repeat(80), front: "x" }), 24, 3, ["N".repeat(80), "24 x 3", "EB: Front"]],
    [piece({ part: "N".repeat(200) }), 24, 3, []],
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
    assert.deepEqual(
      lines.map((line) => line.text),
      expected,
      `${w} x ${l}`,
    );
    assertInside(lines, 10, 20, w, l, layout);
  }
});

// The box a placed line covers, whether it runs along x or, turned, up along y.
function textBox({ x, y, height, rotation }, length) {
  if (rotation === 90) return { left: x - height, right: x, bottom: y, top: y + length };
  return { left: x, right: x + length, bottom: y, top: y + height };
}

// Every line of a label inside its rectangle at (x, y), short of the inset along the lines'
// direction, none overlapping the one before.
function assertInside(lines, x, y, w, l, layout) {
  const inset = labelInset(w, l);
  lines.forEach((line, index) => {
    const where = `${w} x ${l}: ${line.text}`;
    assert.ok(line.height >= layout.minHeight && line.height <= layout.maxHeight, where);
    const box = textBox(line, strokeTextWidth(camText(line.text).shown) * line.height);
    assert.ok(box.left > x && box.bottom > y && box.right < x + l && box.top < y + w, where);
    const end = line.rotation === 90 ? box.top - (y + w - inset) : box.right - (x + l - inset);
    assert.ok(end <= 1e-9, `${where} runs past the inset`);
    if (index === 0) return;
    const before = textBox(lines[index - 1], 0);
    const apart = line.rotation === 90 ? box.left >= before.right : box.top <= before.bottom;
    assert.ok(apart, `${where} overlaps`);
  });
}

// A piece labelled when it lies flat is labelled alike when it stands upright: the same lines
// at the same heights, turned to run up along it.
test("a piece taller than wide gets its label turned along it", () => {
  const layout = dxfLayoutSettings(defaultSettings());
  const cases = [
    // part, the short and the long side
    [piece({ part: "Nailer", notes: "Back rail" }), 2.5, 48],
    [piece({ part: "Block" }), 2, 3.5],
    [piece({ part: "Stile", ...ALL_EDGES }), 3, 30],
    [piece({ part: "WWWWWWW" }), 1, 6],
  ];
  for (const [p, short, long] of cases) {
    const flat = camLabel({ ...p, width: short, length: long }, 0, 0, short, long, layout);
    const upright = camLabel({ ...p, width: long, length: short }, 5, 7, long, short, layout);
    assert.ok(flat.length > 0, p.part);
    // Its size line names its width first, so reads the other way round.
    const asFlat = (text) => text.replace(`${long} x ${short}`, `${short} x ${long}`);
    assert.deepEqual(
      upright.map(({ text, height }) => [asFlat(text), height]),
      flat.map(({ text, height }) => [text, height]),
      p.part,
    );
    assert.ok(flat.every((line) => line.rotation === 0));
    assert.ok(upright.every((line) => line.rotation === 90));
    assertInside(upright, 5, 7, long, short, layout);
  }
  // The file writes the turn only for turned text.
  const text = buildCamDxf(
    [
      { ...piece({ part: "Flat" }), width: 2.5, length: 48 },
      { ...piece({ part: "Upright" }), width: 48, length: 2.5 },
    ],
    defaultSettings(),
  );
  const lines = text.split("\n");
  const rotations = [];
  let inText = false;
  for (let at = 0; at + 1 < lines.length; at += 2) {
    const [code, value] = [lines[at], lines[at + 1]];
    if (code === "0") inText = value === "TEXT";
    if (code === "0" && inText) rotations.push(["", "none"]);
    else if (code === "1" && inText) rotations.at(-1)[0] = value;
    else if (code === "50" && inText) rotations.at(-1)[1] = value;
  }
  assert.deepEqual(rotations, [
    ["Flat", "none"],
    ["2.5 x 48", "none"],
    ["Upright", "90"],
    ["48 x 2.5", "90"],
  ]);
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
    texts.every((text) => text.startsWith("0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1021\n")),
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
    [cam.replace("\nA\n", "\nA\u0007\n"), true, "a value holds a control character"],
    [cam, false, "the sections are HEADER TABLES ENTITIES, not ENTITIES"],
    [plain.replace("\n10\n", "\nX\n"), false, "line 9 is no group code: X"],
    [plain.replace("0\nLINE\n8\nCUT\n", "0\nLINE\n8\nTEXT\n"), false, "a LINE is off CUT"],
  ];
  for (const [text, isCam, expected] of cases) {
    assert.equal(dxfReadBackProblem(text, 2, isCam), expected, expected);
  }
  assert.equal(dxfReadBackProblem(cam, 3, true), "2 outlines for 3 pieces");
});
