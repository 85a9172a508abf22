// The CAM form as two independent readers see it: ezdxf (strict read, then its audit) and
// dxflib (a small reader program built here for the test). The files come from the headless
// tool, so a job file that carries the setting is built the way the page builds it.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { mkdtempSync, readdirSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import { expandedRows } from "../../src/engine/cut-list.js";
import { freshDocument } from "../../src/engine/job/defaults.js";
import { jobFileText } from "../../src/engine/job/job-file.js";
import { createEdit } from "../../src/engine/grid/edits.js";
import { loadSampleJob } from "../../src/engine/job/sample-job.js";
import { switchUnits } from "../../src/engine/job/unit-switch.js";
import { labelInset, strokeTextWidth } from "../../src/engine/dxf/label-metrics.js";
import { packageGroups } from "../../src/engine/layout/package-layout.js";
import { unitSystem } from "../../src/engine/units.js";
import { cutListRow, fixedClock } from "../support/fixtures.mjs";

const here = (path) => fileURLToPath(new URL(path, import.meta.url));
const TOOL = here("../../tools/build-package.mjs");
const EZDXF_READER = here("../readers/ezdxf-reader.py");
const DXFLIB_READER = here("../readers/dxflib-reader.cpp");
// Debian's interpreter, where python3-ezdxf is installed, whatever python3 the PATH finds.
const PYTHON = "/usr/bin/python3";

function awkwardRows() {
  const row = (cells) => cutListRow({ material: "Awkward", ...cells });
  return [
    row({ part: "Tiny", width: "1", length: "1", notes: "x" }),
    row({ part: "Strip", width: "0.25", length: "96", notes: "Rip last" }),
    row({ part: "Backwards", width: "-5", length: "10" }),
    row({ part: "Sideways", width: "6", length: "-12" }),
    row({ part: "N".repeat(80), width: "24", length: "3", front: "x" }),
    row({ part: "Shelf 23½", width: "11.75", length: "23.5", notes: 'say "hi" at 45°' }),
    row({ part: "100% oak %%c", width: "8", length: "30", notes: "Ø8 holes, café 😀" }),
    row({ part: "😀", width: "10", length: "10", notes: "{braces}" }),
  ];
}

// The job in inches, or switched to millimetres as the General tab does it.
function camJob(units) {
  const doc = freshDocument(fixedClock());
  loadSampleJob(doc, fixedClock());
  doc.rows.push(...awkwardRows());
  if (units === "mm")
    switchUnits(
      doc,
      "mm",
      createEdit(doc.rows, () => cutListRow()),
    );
  doc.settings.dxfForCam = true;
  return doc;
}

// The header each unit declares: $INSUNITS and $MEASUREMENT.
const HEADERS = [
  { units: "in", insunits: 1, measurement: 0 },
  { units: "mm", insunits: 4, measurement: 1 },
];

let folder;
// Per unit, the built DXF files; per file, the pieces it draws.
const filesOf = new Map();
const piecesByFile = new Map();

before(() => {
  folder = mkdtempSync(join(tmpdir(), "kerfwise-cam-"));
  for (const { units } of HEADERS) {
    const doc = camJob(units);
    const jobFile = join(folder, `job-${units}.json`);
    writeFileSync(jobFile, jobFileText(doc));
    const out = join(folder, `out-${units}`);
    const built = spawnSync(process.execPath, [TOOL, jobFile, out], { encoding: "utf8" });
    assert.equal(built.status, 0, built.stderr);
    const files = readdirSync(out)
      .filter((name) => name.endsWith(".dxf"))
      .map((name) => join(out, name));
    filesOf.set(units, files);
    const groups = new Map(
      packageGroups(doc, expandedRows(doc)).map((group) => [group.name, group.pieces]),
    );
    for (const file of files) {
      piecesByFile.set(file, groups.get(file.slice(file.lastIndexOf(" - ") + 3, -".dxf".length)));
    }
  }
});

after(() => rmSync(folder, { recursive: true, force: true }));

function piecesOf(file) {
  return piecesByFile.get(file);
}

// The box a text covers, from its insertion point, height, rotation (0 or 90) and drawn length.
function textBox({ x, y, height, rotation }, length) {
  if (rotation === 90) return { left: x - height, right: x, bottom: y, top: y + length };
  return { left: x, right: x + length, bottom: y, top: y + height };
}

function boxOf(points) {
  const xs = points.map(([x]) => x);
  const ys = points.map(([, y]) => y);
  return {
    left: Math.min(...xs),
    right: Math.max(...xs),
    bottom: Math.min(...ys),
    top: Math.max(...ys),
  };
}

// Each polyline has its piece's size; each text lies inside the polyline drawn just before it.
// Each text lies inside the polyline drawn just before it, short of the label inset when drawn
// in a stroke font; `scale` sizes the inset in the file's units.
function assertPiecesAndLabels(file, polylines, texts, scale) {
  const pieces = piecesOf(file);
  assert.equal(polylines.length, pieces.length, file);
  polylines.forEach((polyline, index) => {
    assert.equal(polyline.points.length, 4, file);
    const box = boxOf(polyline.points);
    // Differences of written coordinates: equal up to the last bit of a subtraction.
    assert.ok(Math.abs(box.right - box.left - Math.abs(pieces[index].length)) < 1e-9, file);
    assert.ok(Math.abs(box.top - box.bottom - Math.abs(pieces[index].width)) < 1e-9, file);
  });
  for (const text of texts) {
    const box = boxOf(polylines[text.owner].points);
    const where = `${file}: ${text.raw}`;
    const inset = labelInset(box.top - box.bottom, box.right - box.left, scale);
    const drawn = textBox(text, strokeTextWidth(text.drawn) * text.height);
    // Turned labels run up a piece taller than wide; others along it.
    assert.equal(text.rotation, box.top - box.bottom > box.right - box.left ? 90 : 0, where);
    assert.ok(drawn.left > box.left && drawn.bottom > box.bottom, where);
    if (text.rotation === 90) {
      assert.ok(drawn.right < box.right, where);
      assert.ok(drawn.top <= box.top - inset + 1e-6, `${where} runs past the inset`);
    } else {
      assert.ok(drawn.top < box.top, where);
      assert.ok(drawn.right <= box.right - inset + 1e-6, `${where} runs past the inset`);
    }
  }
}

// What a reader draws for a written value: the symbol codes become their symbols.
const SYMBOLS = { c: "Ø", d: "°", p: "±" };
const drawnText = (raw) =>
  raw.replace(/%%([cdp])/gi, (_, code) => SYMBOLS[code.toLowerCase()]).replace(/\^ /g, "^");

for (const { units, insunits, measurement } of HEADERS) {
  test(`ezdxf reads every CAM file in ${units} strictly, its audit finds nothing, and it sees the pieces`, () => {
    const files = filesOf.get(units);
    const result = spawnSync(PYTHON, [EZDXF_READER, ...files], { encoding: "utf8" });
    assert.equal(
      result.status,
      0,
      `ezdxf could not read the files (python3-ezdxf): ${result.stderr}`,
    );
    const read = JSON.parse(result.stdout);
    assert.equal(Object.keys(read).length, 4);
    for (const file of files) {
      const view = read[file];
      assert.equal(view.version, "AC1021", file);
      assert.equal(view.insunits, insunits, file);
      assert.equal(view.measurement, measurement, file);
      assert.deepEqual(view.problems, [], file);
      assert.deepEqual(view.types, ["POLYLINE", "TEXT"], file);
      assert.equal(view.layers.CUT, 5);
      assert.equal(view.layers.TEXT, 1);
      const polylines = [];
      const texts = [];
      for (const entity of view.entities) {
        if (entity.kind === "POLYLINE") {
          assert.ok(entity.closed && entity.layer === "CUT", file);
          polylines.push(entity);
        } else {
          assert.equal(entity.layer, "TEXT", file);
          texts.push({ ...entity, drawn: entity.plain, owner: polylines.length - 1 });
        }
      }
      assertPiecesAndLabels(file, polylines, texts, unitSystem(units).scale);
    }
    const awkward = read[files.find((file) => file.endsWith(" - Awkward.dxf"))];
    const awkwardTexts = awkward.entities.filter((entity) => entity.kind === "TEXT");
    const plain = awkwardTexts.map((text) => text.plain);
    // Written as themselves in the UTF-8 file, which ezdxf reads as UTF-8.
    for (const expected of ["Shelf 23½", 'say "hi" at 45°', "Ø8 holes, café", "braces"]) {
      assert.ok(plain.includes(expected), `${expected} in ${plain.join(" | ")}`);
    }
    assert.ok(awkwardTexts.some((text) => text.raw === "100% oak % %c"));
    assert.ok(plain.includes("100% oak % %c"), "percent signs drawn as written");
  });
}

test("dxflib reads every CAM file with its header, layers, closed polylines and texts", () => {
  const reader = join(folder, "dxflib-reader");
  const compiled = spawnSync("g++", ["-std=c++17", "-w", DXFLIB_READER, "-ldxflib", "-o", reader], {
    encoding: "utf8",
  });
  assert.equal(
    compiled.status,
    0,
    `the dxflib reader did not build (libdxflib-dev): ${compiled.stderr}`,
  );
  for (const { units, insunits, measurement } of HEADERS) {
    for (const file of filesOf.get(units)) {
      const result = spawnSync(reader, [file], { encoding: "utf8" });
      assert.equal(result.status, 0, result.stderr);
      const records = result.stdout
        .trimEnd()
        .split("\n")
        .map((line) => line.split("\t"));
      const variables = records.filter(([kind]) => kind === "VAR").map((r) => r.slice(1).join("="));
      assert.deepEqual(variables.slice(0, 3), [
        "$ACADVER=AC1021",
        `$INSUNITS=${insunits}`,
        `$MEASUREMENT=${measurement}`,
      ]);
      const layers = records.filter(([kind]) => kind === "LAYER").map((r) => r.slice(1).join("="));
      assert.deepEqual(layers, ["0=7", "CUT=5", "TEXT=1"]);
      assert.ok(!records.some(([kind]) => kind === "LINE"), file);
      // dxflib reports in file order: a polyline, its four vertices, then the piece's texts.
      const polylines = [];
      const texts = [];
      for (const [kind, ...values] of records) {
        if (kind === "POLYLINE") {
          assert.deepEqual(values, ["CUT", "1"], file);
          polylines.push({ points: [] });
        } else if (kind === "VERTEX") {
          polylines.at(-1).points.push(values.map(Number));
        } else if (kind === "TEXT") {
          const [layer, x, y, height, rotation, raw] = values;
          assert.equal(layer, "TEXT");
          texts.push({
            raw,
            x: Number(x),
            y: Number(y),
            height: Number(height),
            rotation: Number(rotation),
            drawn: drawnText(raw),
            owner: polylines.length - 1,
          });
        }
      }
      assertPiecesAndLabels(file, polylines, texts, unitSystem(units).scale);
    }
  }
});
