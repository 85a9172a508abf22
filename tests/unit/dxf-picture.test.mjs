// The pictures of generated DXFs: the hit area of every piece must lie where the DXF puts the
// piece, whatever form the file takes, and every text must reach the SVG as text.
import { describe, test } from "node:test";
import assert from "node:assert/strict";
import { buildDxf } from "../../src/engine/dxf/writer.js";
import { buildCamDxf } from "../../src/engine/dxf/cam-writer.js";
import { readDxfShapes } from "../../src/engine/dxf/shapes-reader.js";
import {
  diagramCardMarkup,
  dxfPicture,
  layoutPicture,
  MAX_PICTURE_TEXTS,
  sheetPicture,
} from "../../src/app/dxf-picture.js";
import { pieceRuns } from "../../src/engine/cut-list.js";
import { keptAnswer, sheetLayoutRequests } from "../../src/engine/layout/sheet-layout.js";
import { fakeLayOutSheets } from "../support/fake-sheet-engine.mjs";
import { freshDocument } from "../../src/engine/job/defaults.js";
import { buildPackage, storedPackageLayout } from "../../src/engine/package.js";
import { cutListRow, fixedClock } from "../support/fixtures.mjs";
import { jobPicture } from "../../src/app/parts/job-picture.js";

function piece(width, cells = {}) {
  return { part: "P", material: "MDF", width, length: 20, notes: "", ...cells };
}

// The hit rectangles of the SVG, back in DXF coordinates: [x, y, length, width].
function hitRectangles(svg) {
  return [
    ...String(svg).matchAll(
      /<rect class="dxf-hit" x="([^"]+)" y="([^"]+)" width="([^"]+)" height="([^"]+)"/g,
    ),
  ].map(([, x, y, w, h]) => [Number(x), -Number(y) - Number(h), Number(w), Number(h)]);
}

function dxf(...entities) {
  const body = entities.flat(Infinity).join("\n");
  return `0\nSECTION\n2\nENTITIES\n${body}\n0\nENDSEC\n0\nEOF\n`;
}

// A closed rectangle as one old-style POLYLINE with four VERTEX entities and SEQEND.
function polylineRectangle(x, y, l, w) {
  const vertex = (vx, vy) => ["0", "VERTEX", "8", "CUT", "10", vx, "20", vy, "30", "0"];
  return [
    ["0", "POLYLINE", "8", "CUT", "66", "1", "70", "1"],
    vertex(x, y),
    vertex(x + l, y),
    vertex(x + l, y + w),
    vertex(x, y + w),
    ["0", "SEQEND"],
  ].flat();
}

function lwRectangle(x, y, l, w) {
  return ["0", "LWPOLYLINE", "8", "CUT", "90", "4", "70", "1"].concat(
    [
      [x, y],
      [x + l, y],
      [x + l, y + w],
      [x, y + w],
    ].flatMap(([px, py]) => ["10", px, "20", py]),
  );
}

describe("cut-list pictures", () => {
  test("each rectangle's hit area lies at its piece's position, in every form of the file", () => {
    // Two per row: widths 10, 10, 5, 10, 10 of length 20 sit at (0,0) (22,0) (0,15) (22,15) (0,30).
    const expected = [
      [0, 0, 20, 10],
      [22, 0, 20, 10],
      [0, 15, 20, 5],
      [22, 15, 20, 10],
      [0, 30, 20, 10],
    ];
    const pieces = [10, 10, 5, 10, 10].map((width) => piece(width, { notes: "Paint grade" }));
    const forms = [
      ["four lines, labels on", buildDxf(pieces, { partsPerRow: 2, includeDxfText: true })],
      ["four lines, labels off", buildDxf(pieces, { partsPerRow: 2, includeDxfText: false })],
      ["the CAM form", buildCamDxf(pieces, { partsPerRow: 2, includeDxfText: true })],
      ["closed polylines", dxf(expected.map(([x, y, l, w]) => polylineRectangle(x, y, l, w)))],
      ["lightweight polylines", dxf(expected.map(([x, y, l, w]) => lwRectangle(x, y, l, w)))],
    ];
    for (const [form, text] of forms) {
      const picture = dxfPicture(text);
      assert.deepEqual(hitRectangles(picture.svg), expected, form);
      assert.deepEqual(picture.extents, { minX: 0, minY: 0, maxX: 42, maxY: 40 }, form);
    }
  });

  test("label texts stay with their piece and inside its rectangle", () => {
    const door = { part: "Upper Door", length: 30, notes: "Label face side" };
    const edges = { front: "X", back: "X", left: "X", right: "X" };
    const text = buildDxf([piece(14.75, { ...door, ...edges }), piece(4.5)], {
      partsPerRow: 14,
      includeDxfText: true,
    });
    const picture = dxfPicture(text);
    for (const found of picture.pieces) {
      const texts = found.shapes.filter((shape) => shape.kind === "text");
      assert.ok(texts.length > 0);
      for (const label of texts) {
        assert.ok(label.x > found.x && label.x < found.x + found.length);
        assert.ok(label.y > found.y && label.y < found.y + found.width);
      }
    }
    assert.match(
      String(picture.svg),
      /<text class="dxf-text" x="0.75" y="-10.25" font-size="1.25">Upper Door<\/text>/,
    );
  });

  test("a package drawn from its layout shows what its DXF text holds, in both forms", () => {
    const rows = [
      cutListRow({ part: "Upper Door", material: "MDF", qty: "3", width: "14.75", length: "30" }),
      cutListRow({ part: "Shelf {A}", material: "MDF", qty: "2", width: "11 1/4", length: "34.5" }),
      cutListRow({ part: "Side", material: "Oak", qty: "1", width: "0.4", length: "0.3" }),
      // A negative size is drawn below its corner.
      cutListRow({ part: "Back", material: "Oak", qty: "1", width: "-5", length: "20" }),
    ];
    // Texts as drawn, with positions to a thousandth: the DXF writes them so.
    const textsOf = (svg) =>
      [
        ...String(svg).matchAll(
          /<text class="dxf-text" x="([^"]+)" y="([^"]+)" font-size="([^"]+)">([^<]*)</g,
        ),
      ].map(([, x, y, size, text]) => [
        Number(x).toFixed(3),
        Number(y).toFixed(3),
        Number(size).toFixed(3),
        text,
      ]);
    for (const settings of [
      { dxfForCam: false, includeDxfText: true, partsPerRow: 2 },
      { dxfForCam: true, includeDxfText: true },
      { dxfForCam: false, includeDxfText: false },
    ]) {
      const doc = freshDocument(fixedClock());
      Object.assign(doc.settings, settings);
      doc.rows = rows;
      const generated = buildPackage(doc);
      const { files, labelsOf } = storedPackageLayout(doc);
      assert.deepEqual(
        files.map((file) => file.fileName),
        Object.keys(generated.dxf),
      );
      for (const file of files) {
        const drawn = layoutPicture(file.placed, labelsOf);
        const read = dxfPicture(generated.dxf[file.fileName]);
        const form = `${file.fileName} ${JSON.stringify(settings)}`;
        assert.deepEqual(hitRectangles(drawn.svg), hitRectangles(read.svg), form);
        assert.deepEqual(textsOf(drawn.svg), textsOf(read.svg), form);
        const rounded = (extents) => Object.values(extents).map((v) => v.toFixed(3));
        assert.deepEqual(rounded(drawn.extents), rounded(read.extents), form);
      }
    }
  });

  test("texts are escaped into the SVG, never taken as markup", () => {
    const text = dxf(lwRectangle(0, 0, 10, 5), [
      "0",
      "TEXT",
      "10",
      "1",
      "20",
      "1",
      "40",
      "1",
      "1",
      `<b onclick="x">&'`,
    ]);
    const svg = String(dxfPicture(text).svg);
    assert.match(svg, />&lt;b onclick=&quot;x&quot;&gt;&amp;&#39;<\/text>/);
    assert.doesNotMatch(svg, /<b /);
  });

  test("a huge package leaves its labels out of the picture but keeps every piece", () => {
    const many = Array.from({ length: MAX_PICTURE_TEXTS / 2 + 10 }, () =>
      piece(10, { notes: "n" }),
    );
    const picture = dxfPicture(buildDxf(many, { includeDxfText: true }));
    assert.equal(picture.pieces.length, many.length);
    assert.ok(picture.textsLeftOut > 0);
    assert.equal(String(picture.svg).match(/<text /g).length, MAX_PICTURE_TEXTS);
  });
});

describe("cutting diagrams", () => {
  // Oak has grain. A door's label reads at a sheet's scale; a 4 wide stretcher's four lines
  // do not, nor does a filler's.
  function diagrams(settings = {}) {
    const doc = freshDocument(fixedClock());
    doc.settings.materials.push({ name: "Oak", width: 49, length: 97, grain: true });
    Object.assign(doc.settings, { sheetLayouts: true, ...settings });
    const oak = { material: "Oak" };
    doc.rows = [
      cutListRow({ ...oak, part: "Door", qty: "2", width: "14.75", length: "30" }),
      cutListRow({
        ...oak,
        part: "Stretcher",
        qty: "3",
        width: "4",
        length: "34.5",
        front: "x",
        notes: "Rip first",
      }),
      cutListRow({ ...oak, part: "Filler", width: "1.5", length: "3" }),
      cutListRow({ part: "Back", material: "MDF", width: "30", length: "40" }),
    ];
    const asked = sheetLayoutRequests(doc, pieceRuns(doc));
    const answers = asked.requests.map(({ request }) =>
      keptAnswer(request, fakeLayOutSheets(request)),
    );
    doc.generated = buildPackage(doc, answers);
    return storedPackageLayout(doc);
  }

  const textsOf = (picture) =>
    picture.pieces.map((piece) =>
      piece.shapes.filter((shape) => shape.kind === "text").map((shape) => shape.text),
    );

  test("a label too small to read shows its part number alone, its whole text listed beside", () => {
    for (const dxfForCam of [false, true]) {
      const stored = diagrams({ dxfForCam });
      const [oak, mdf] = stored.files;
      const picture = sheetPicture(oak, stored);
      const texts = textsOf(picture);
      assert.match(texts[0][0], /^1-1 Door$/, String(dxfForCam));
      assert.ok(texts[0].includes("14.75 x 30"));
      assert.deepEqual(texts.slice(2), [["2-1"], ["2-2"], ["2-3"], ["3"]]);
      assert.deepEqual(picture.listed, [
        { number: "2-1", text: "Stretcher · 4 x 34.5 · EB: Front · Rip first" },
        { number: "2-2", text: "Stretcher · 4 x 34.5 · EB: Front · Rip first" },
        { number: "2-3", text: "Stretcher · 4 x 34.5 · EB: Front · Rip first" },
        { number: "3", text: "Filler · 1.5 x 3" },
      ]);
      // The number alone is drawn as large as the piece allows, and inside it.
      const stretcher = picture.pieces[2];
      const [number] = stretcher.shapes.filter((shape) => shape.kind === "text");
      assert.ok(number.height > 1, String(number.height));
      assert.ok(number.y > stretcher.y && number.y + number.height < stretcher.y + 4);
      const card = String(diagramCardMarkup(oak, picture, [1], oak.sheet.label));
      assert.match(
        card,
        /<ol class="small-labels"[^>]*><li><strong class="small-label-number">2-1<\/strong> Stretcher · 4 x 34.5/,
      );
      assert.match(
        String(picture.svg),
        /<title>2-1 Stretcher · 4 x 34.5 · EB: Front · Rip first<\/title>/,
      );
      assert.deepEqual(sheetPicture(mdf, stored).listed, []);
    }
  });

  test("pieces of a material with grain carry the grain mark along their length", () => {
    const stored = diagrams();
    const [oak, mdf] = stored.files;
    const grained = sheetPicture(oak, stored);
    assert.equal(grained.pieces.filter((piece) => piece.grain).length, oak.placed.length);
    assert.equal(String(grained.svg).match(/class="grain-mark"/g).length, oak.placed.length);
    // Along the length: every line of the mark level, inside the piece, most of its length.
    for (const piece of grained.pieces) {
      const lines = [...piece.grain.matchAll(/M (\S+) (\S+) L (\S+) (\S+)/g)];
      assert.equal(lines.length, 3);
      for (const [, x1, y1, x2, y2] of lines.map((line) => line.map(Number))) {
        assert.equal(y1, y2);
        assert.ok(x1 > piece.x && x2 < piece.x + piece.length && x2 - x1 > piece.length / 2);
        assert.ok(-y1 > piece.y && -y1 < piece.y + piece.width);
      }
    }
    assert.match(
      String(diagramCardMarkup(oak, grained, [1], oak.sheet.label)),
      /grain along the sheet&#39;s length/,
    );
    const plain = sheetPicture(mdf, stored);
    assert.equal(
      plain.pieces.some((piece) => piece.grain),
      false,
    );
    assert.doesNotMatch(String(plain.svg), /grain-mark/);
  });

  test("a picture standing for identical sheets names its pieces by row alone", () => {
    const stored = diagrams();
    const [oak] = stored.files;
    const texts = textsOf(sheetPicture(oak, stored, [1, 2]));
    assert.match(texts[0][0], /^1 Door$/);
    assert.deepEqual(texts.slice(2), [["2"], ["2"], ["2"], ["3"]]);
  });
});

describe("Part Library job pictures", () => {
  // The stored drawing: a LINE from (2, 3) to (12, 3) and a CIRCLE at (7, 8) radius 2, whose
  // preview turns Y down; three copies with spacing 3 are moved by (-2, -3), (11, -3), (24, -3).
  const bracket = { minX: 2, minY: -10, width: 10, height: 7, path: "M 2 -3 L 12 -3" };
  const shelf = { minX: 0, minY: -1, width: 4, height: 1, path: "M 0 0 L 4 0", points: [[1, -1]] };
  const at = (libraryKey, x, y) => ({ libraryKey, x, y });
  const record = {
    copies: [at("b", -2, -3), at("b", 11, -3), at("b", 24, -3), at("gone", 0, 0), at("s", 39, 0)],
  };
  const previews = { b: bracket, s: shelf };
  const picture = jobPicture(record, (key) => previews[key] ?? null);

  test("each copy is its drawing's preview moved by its offset, framed where it was placed", () => {
    assert.deepEqual(hitRectangles(picture.svg), [
      [0, 0, 10, 7],
      [13, 0, 10, 7],
      [26, 0, 10, 7],
      [39, 0, 4, 1],
    ]);
    const uses = [...String(picture.svg).matchAll(/<use href="#([^"]+)" transform="([^"]+)"/g)];
    assert.deepEqual(
      uses.map(([, , transform]) => transform),
      ["translate(-2 3)", "translate(11 3)", "translate(24 3)", "translate(39 0)"],
    );
    // Each drawing is drawn once and used by all its copies.
    assert.equal(String(picture.svg).match(/<path /g).length, 2);
    assert.equal(new Set(uses.slice(0, 3).map(([, id]) => id)).size, 1);
    assert.deepEqual(picture.extents, { minX: 0, minY: 0, maxX: 43, maxY: 7 });
  });

  test("a copy drawn in the file's unit is scaled before it is moved", () => {
    // The bracket in centimetres placed in a millimetre file at (0, 0): offset (-20, -30).
    const scaled = jobPicture({ copies: [{ ...at("b", -20, -30), scale: 10 }] }, () => bracket);
    assert.deepEqual(hitRectangles(scaled.svg), [[0, 0, 100, 70]]);
    assert.match(String(scaled.svg), /transform="translate\(-20 30\) scale\(10\)"/);
  });

  test("a copy whose preview is missing is left out but the others keep their numbers", () => {
    const numbers = [...String(picture.svg).matchAll(/data-piece="(\d+)"/g)].map(([, i]) => i);
    assert.deepEqual(numbers, ["0", "1", "2", "4"]);
    assert.deepEqual(jobPicture({ copies: [] }, () => null).pieces, []);
  });
});

describe("reading shapes", () => {
  test("extents follow the curve, not only the points written", () => {
    const cases = [
      [
        "quarter arc",
        ["0", "ARC", "10", "0", "20", "0", "40", "1", "50", "0", "51", "90"],
        [0, 0, 1, 1],
      ],
      [
        "arc across 0 degrees",
        ["0", "ARC", "10", "0", "20", "0", "40", "2", "50", "270", "51", "90"],
        [0, -2, 2, 2],
      ],
      ["circle", ["0", "CIRCLE", "10", "5", "20", "5", "40", "1"], [4, 4, 6, 6]],
      [
        "full ellipse",
        [
          "0",
          "ELLIPSE",
          "10",
          "0",
          "20",
          "0",
          "11",
          "4",
          "21",
          "0",
          "40",
          "0.5",
          "41",
          "0",
          "42",
          "6.283185307",
        ],
        [-4, -2, 4, 2],
      ],
    ];
    for (const [name, entity, [minX, minY, maxX, maxY]] of cases) {
      const { extents } = readDxfShapes(dxf(entity));
      for (const [key, value] of Object.entries({ minX, minY, maxX, maxY })) {
        assert.ok(Math.abs(extents[key] - value) < 1e-6, `${name} ${key}: ${extents[key]}`);
      }
    }
  });

  test("a bulge draws an arc; entities that cannot be drawn are named, not lost silently", () => {
    const text = dxf(
      ["0", "LWPOLYLINE", "70", "0", "10", "0", "20", "0", "42", "1", "10", "2", "20", "0"],
      ["0", "INSERT", "2", "BLOCK1", "10", "0", "20", "0"],
    );
    const read = readDxfShapes(text);
    assert.deepEqual(read.notDrawn, { INSERT: 1 });
    assert.equal(read.entityCount, 2);
    // Counter-clockwise in DXF: a half circle of radius 1 below the chord on screen.
    assert.match(String(dxfPicture(text).svg), /d="M 0 0 A 1 1 0 0 0 2 0"/);
  });

  test("CR LF line ends and text outside any section read the same", () => {
    const lf = buildDxf([piece(10)], { includeDxfText: true });
    const crlf = lf.replace(/\n/g, "\r\n");
    const bare = lf.split("\n").slice(4, -5).join("\n");
    assert.deepEqual(readDxfShapes(crlf).shapes, readDxfShapes(lf).shapes);
    assert.deepEqual(readDxfShapes(bare).shapes, readDxfShapes(lf).shapes);
  });
});
