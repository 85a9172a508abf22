// The sample job's DXFs in programs a shop uses, run headless: dxf2gcode (a CAM program that
// turns a DXF into G-code) and LibreCAD (which draws text in its own stroke font). Debian's
// dxf2gcode and librecad packages; scripts/install-deps installs them.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import { camText } from "../../src/engine/dxf/cam-text.js";
import { createEdit } from "../../src/engine/grid/edits.js";
import { freshDocument } from "../../src/engine/job/defaults.js";
import { jobFileText } from "../../src/engine/job/job-file.js";
import { loadSampleJob } from "../../src/engine/job/sample-job.js";
import { switchUnits } from "../../src/engine/job/unit-switch.js";
import { packageLayout } from "../../src/engine/layout/package-layout.js";
import { cutListRow, fixedClock } from "../support/fixtures.mjs";

const here = (path) => fileURLToPath(new URL(path, import.meta.url));
const TOOL = here("../../tools/build-package.mjs");
const DXF2GCODE = here("../readers/dxf2gcode-run.py");
const PYTHON = "/usr/bin/python3";

let folder;
let programEnv;

before(() => {
  folder = mkdtempSync(join(tmpdir(), "kerfwise-programs-"));
  // Both are Qt programs: no display, and a home and runtime folder of their own.
  const runtime = join(folder, "runtime");
  mkdirSync(runtime, { mode: 0o700 });
  programEnv = {
    ...process.env,
    QT_QPA_PLATFORM: "offscreen",
    HOME: join(folder, "home"),
    XDG_RUNTIME_DIR: runtime,
  };
});

after(() => rmSync(folder, { recursive: true, force: true }));

function sampleJob(cam, units = "in") {
  const doc = freshDocument(fixedClock());
  loadSampleJob(doc, fixedClock());
  if (units === "mm") {
    switchUnits(
      doc,
      "mm",
      createEdit(doc.rows, () => cutListRow()),
    );
  }
  doc.settings.dxfForCam = cam;
  return doc;
}

// The job's package written by the headless tool: { fileName: path }.
function writtenPackage(doc, name) {
  const jobFile = join(folder, `${name}.json`);
  writeFileSync(jobFile, jobFileText(doc));
  const out = join(folder, name);
  const built = spawnSync(process.execPath, [TOOL, jobFile, out], { encoding: "utf8" });
  assert.equal(built.status, 0, built.stderr);
  const names = built.stdout.trim().split("\n");
  return Object.fromEntries(
    names.filter((file) => file.endsWith(".dxf")).map((file) => [file, join(out, file)]),
  );
}

function run(command, args) {
  const result = spawnSync(command, args, { encoding: "utf8", env: programEnv, timeout: 120000 });
  assert.equal(result.error, undefined, `${command} did not run: ${result.error}`);
  assert.equal(result.status, 0, `${command} ${args.join(" ")}:\n${result.stdout}${result.stderr}`);
  return result;
}

function gcodeOf(dxf) {
  const ngc = `${dxf}.ngc`;
  run(PYTHON, [DXF2GCODE, "-q", "-e", ngc, dxf]);
  return readFileSync(ngc, "utf8");
}

// Each shape's cut (the moves below Z 0) as its box, "left bottom right top" to 3 decimals.
function cutBoxes(gcode) {
  const boxes = [];
  for (const shape of gcode.split("(* SHAPE Nr:").slice(1)) {
    let z = Infinity;
    const xs = [];
    const ys = [];
    let x = NaN;
    let y = NaN;
    for (const line of shape.split("\n")) {
      const value = (axis) => line.match(new RegExp(`${axis}\\s*(-?[\\d.]+)`))?.[1];
      if (value("Z") !== undefined) z = Number(value("Z"));
      if (value("X") !== undefined) x = Number(value("X"));
      if (value("Y") !== undefined) y = Number(value("Y"));
      if (/^G[123]\b/.test(line) && z < 0 && !Number.isNaN(x)) {
        xs.push(x);
        ys.push(y);
      }
    }
    const box = [Math.min(...xs), Math.min(...ys), Math.max(...xs), Math.max(...ys)];
    boxes.push(box.map((v) => v.toFixed(3)).join(" "));
  }
  return boxes.sort();
}

test("dxf2gcode cuts the CAM files in the job's units, one contour per piece where it was placed", () => {
  const cases = [
    ["in", "G20", "G21"],
    ["mm", "G21", "G20"],
  ];
  for (const [units, unitCode, otherCode] of cases) {
    const doc = sampleJob(true, units);
    const files = writtenPackage(doc, `cam-${units}`);
    const layout = packageLayout(doc);
    assert.equal(Object.keys(files).length, layout.files.length);
    for (const file of layout.files) {
      const gcode = gcodeOf(files[file.fileName]);
      assert.match(gcode, new RegExp(`^${unitCode}\\b`, "m"), `${file.fileName} in ${units}`);
      assert.doesNotMatch(gcode, new RegExp(`^${otherCode}\\b`, "m"));
      const expected = file.placed
        .map(({ piece, x, y }) =>
          [x, y, x + piece.length, y + piece.width].map((v) => v.toFixed(3)).join(" "),
        )
        .sort();
      assert.deepEqual(cutBoxes(gcode), expected, `${file.fileName} in ${units}`);
    }
  }
});

test("dxf2gcode takes the plain form, which declares no units, as millimetres", () => {
  const [first] = Object.values(writtenPackage(sampleJob(false), "plain"));
  assert.match(gcodeOf(first), /^G21\b/m);
});

function librecadPdf(dxf, outDir) {
  run("librecad", ["dxf2pdf", "-a", "-m", "-t", outDir, dxf]);
  const name = dxf.slice(dxf.lastIndexOf("/") + 1).replace(/\.dxf$/, ".pdf");
  const pdf = readFileSync(join(outDir, name));
  assert.equal(pdf.subarray(0, 5).toString(), "%PDF-", `${name} is a PDF`);
  return join(outDir, name);
}

test("LibreCAD renders every CAM file of the sample job", () => {
  const out = join(folder, "librecad-sample");
  for (const dxf of Object.values(writtenPackage(sampleJob(true), "cam-render"))) {
    librecadPdf(dxf, out);
  }
});

// A drawing of one TEXT per line, framed, so two drawings of texts drawn alike are the same
// picture.
function textDrawing(values) {
  // UTF-8, as the CAM form is.
  const pairs = ["0", "SECTION", "2", "HEADER", "9", "$ACADVER", "1", "AC1021", "0", "ENDSEC"];
  pairs.push("0", "SECTION", "2", "ENTITIES");
  values.forEach((value, index) => {
    pairs.push("0", "TEXT", "8", "TEXT", "10", "1", "20", String(-2 * index), "30", "0");
    pairs.push("40", "1", "1", value);
  });
  const corners = [
    [0, 2],
    [60, 2],
    [60, -2 * values.length],
    [0, -2 * values.length],
  ];
  corners.forEach(([x1, y1], index) => {
    const [x2, y2] = corners[(index + 1) % 4];
    pairs.push("0", "LINE", "8", "CUT", "10", String(x1), "20", String(y1), "30", "0");
    pairs.push("11", String(x2), "21", String(y2), "31", "0");
  });
  pairs.push("0", "ENDSEC", "0", "EOF");
  return `${pairs.join("\n")}\n`;
}

// Every character spelled as a \U+ code, which LibreCAD turns into the character itself.
const spelledOut = (text) =>
  [...text].map((c) => `\\U+${c.codePointAt(0).toString(16).toUpperCase().padStart(4, "0")}`);

function picture(name, values) {
  const dxf = join(folder, `${name}.dxf`);
  writeFileSync(dxf, textDrawing(values));
  const out = join(folder, `pictures-${name}`);
  const pdf = librecadPdf(dxf, out);
  run("pdftoppm", ["-png", "-r", "30", pdf, join(out, "page")]);
  return readFileSync(join(out, "page-1.png"));
}

test("LibreCAD draws label texts as the CAM form says they are shown", () => {
  const typed = [
    "100% oak",
    "%%c as typed",
    "100%%",
    "%Ø",
    "45° bevel",
    "Ø8 holes ± 0.5",
    "Café ⌀6",
    "x^2 a ^ b",
  ];
  const written = typed.map((text) => camText(text).text);
  const shown = typed.map((text) => spelledOut(camText(text).shown).join(""));
  assert.ok(picture("written", written).equals(picture("shown", shown)));
  // The check tells texts apart: AutoCAD's own escape is drawn otherwise.
  const escaped = written.map((text, index) => (index === 0 ? "100%%% oak" : text));
  assert.ok(!picture("escaped", escaped).equals(picture("shown-again", shown)));
});

// dxf2gcode cuts every layer it is given, whatever the layer's state, so a sheet's outline in a
// CAM file would be cut along the sheet's edge; the CAM form leaves it out unless asked.
test("dxf2gcode cuts no sheet outline from the CAM form's sheet files unless it is asked for", () => {
  const sheetBox = [0, 0, 97, 49].map((v) => v.toFixed(3)).join(" ");
  const cases = [
    [{}, false],
    [{ drawSheetOutlineForCam: true }, true],
  ];
  for (const [settings, cut] of cases) {
    const doc = sampleJob(true);
    Object.assign(doc.settings, { sheetLayouts: true, ...settings });
    const files = Object.values(writtenPackage(doc, `cam-sheets-${cut}`));
    assert.ok(files.length > 0);
    for (const file of files) {
      const boxes = cutBoxes(gcodeOf(file));
      assert.ok(boxes.length > 0, file);
      assert.equal(boxes.includes(sheetBox), cut, `${file}: ${boxes.join(", ")}`);
    }
  }
});

// Inkscape's importer takes the scale from $MEASUREMENT alone ("Read from file"); FreeCAD's skips
// the pair after "LAYER" and then wants the layer's name. Both read every file of the sample
// job, in either form and unit, and find its labels.
test("Inkscape and FreeCAD import every file of the sample job at its scale, labels and layers included", () => {
  const cases = [
    // DXF for CAM, units, the scale Inkscape reads from the file
    [false, "in", "25.400000"],
    [true, "in", "25.400000"],
    [true, "mm", "1.000000"],
  ];
  for (const [cam, units, scale] of cases) {
    const files = Object.values(writtenPackage(sampleJob(cam, units), `readers-${cam}-${units}`));
    for (const file of files) {
      const svg = run(PYTHON, [
        "-c",
        "import runpy, sys; sys.path.insert(0, '/usr/share/inkscape/extensions'); " +
          "sys.argv = ['dxf_input.py', '--scalemethod=file', sys.argv[1]]; " +
          "runpy.run_path('/usr/share/inkscape/extensions/dxf_input.py', run_name='__main__')",
        file,
      ]).stdout;
      assert.match(svg, new RegExp(`scale = ${scale}\\b`), `${file}: ${svg.slice(0, 400)}`);
      assert.match(svg, /<text/, file);
      const freecad = spawnSync("freecadcmd", [here("../readers/freecad-texts.py")], {
        encoding: "utf8",
        env: { ...programEnv, KERFWISE_DXF: file },
        timeout: 120000,
      });
      assert.equal(freecad.status, 0, `freecadcmd (freecad): ${freecad.error ?? freecad.stderr}`);
      const out = freecad.stdout + freecad.stderr;
      assert.doesNotMatch(out, /layer/i, file);
      const texts = JSON.parse(out.match(/TEXTS (\[.*\])$/m)?.[1] ?? "[]");
      assert.ok(texts.length > 0, `${file}: FreeCAD finds the labels`);
    }
  }
});
