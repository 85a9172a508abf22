import { test } from "node:test";
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync, existsSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import { freshDocument } from "../../src/engine/job/defaults.js";
import { jobFileText } from "../../src/engine/job/job-file.js";
import { createEdit } from "../../src/engine/grid/edits.js";
import { loadSampleJob } from "../../src/engine/job/sample-job.js";
import { switchUnits } from "../../src/engine/job/unit-switch.js";
import { cutListRow, fixedClock } from "../support/fixtures.mjs";

const TOOL = fileURLToPath(new URL("../../tools/build-package.mjs", import.meta.url));

function run(...args) {
  return spawnSync(process.execPath, [TOOL, ...args], { encoding: "utf8" });
}

function runWith(env, ...args) {
  return spawnSync(process.execPath, [TOOL, ...args], {
    encoding: "utf8",
    env: { ...process.env, ...env },
  });
}

const SHEETS_READER = fileURLToPath(new URL("../readers/ezdxf-sheets.py", import.meta.url));
// Debian's interpreter, where python3-ezdxf is installed, whatever python3 the PATH finds.
const PYTHON = "/usr/bin/python3";

// The sample job laid out on sheets: a job file with the settings on.
function sheetJobFile(folder, settings) {
  const doc = freshDocument(fixedClock());
  loadSampleJob(doc, fixedClock());
  Object.assign(doc.settings, { sheetLayouts: true, ...settings });
  const jobFile = join(folder, "sheets.json");
  writeFileSync(jobFile, jobFileText(doc));
  return jobFile;
}

// How far apart two boxes [x0, y0, x1, y1] lie: the larger of their gaps along x and along y.
function gapBetween(a, b) {
  return Math.max(b[0] - a[2], a[0] - b[2], b[1] - a[3], a[1] - b[3]);
}

function withFolder(body) {
  const folder = mkdtempSync(join(tmpdir(), "kerfwise-package-"));
  try {
    body(folder);
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
}

test("the tool writes the sample job's five package files", () => {
  withFolder((folder) => {
    const doc = freshDocument(fixedClock());
    loadSampleJob(doc, fixedClock());
    const jobFile = join(folder, "Sample Cabinet Shop - Smith Kitchen.json");
    writeFileSync(jobFile, jobFileText(doc));
    const out = join(folder, "out", "nested");
    const result = run(jobFile, out);
    assert.equal(result.status, 0, result.stderr);
    const names = [
      "Sample Cabinet Shop - Smith Kitchen - White Melamine.dxf",
      "Sample Cabinet Shop - Smith Kitchen - Maple Plywood.dxf",
      "Sample Cabinet Shop - Smith Kitchen - MDF.dxf",
      "Sample Cabinet Shop - Smith Kitchen - Labels.txt",
      "Sample Cabinet Shop - Smith Kitchen - Report.txt",
    ];
    assert.equal(result.stdout, names.map((name) => `${name}\n`).join(""));
    assert.deepEqual(readdirSync(out).sort(), [...names].sort());
    const report = readFileSync(join(out, names[4]), "utf8");
    assert.ok(
      report.includes("\nTotal Pieces: 15\nTotal Edge Banding: 47.08 LF\nTotal Edge Passes: 22\n"),
    );
    assert.ok(
      report.endsWith(
        "White Melamine: 10 pieces, estimated 2 sheet(s)\nMaple Plywood: 2 pieces, estimated 1 sheet(s)\nMDF: 3 pieces, estimated 1 sheet(s)\n",
      ),
    );
    const door = readFileSync(join(out, names[0]), "utf8");
    assert.ok(
      door.startsWith(
        "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\nCUT\n10\n0\n20\n0\n30\n0\n11\n30\n21\n0\n31\n0\n",
      ),
    );
    const firstLabel = "0\nTEXT\n8\nTEXT\n10\n0.75\n20\n10.25\n30\n0\n40\n1.25\n1\nUpper Door\n";
    const secondLabel = "0\nTEXT\n8\nTEXT\n10\n0.75\n20\n8.188\n30\n0\n40\n1.25\n1\n14.75 x 30\n";
    assert.ok(door.includes(firstLabel + secondLabel));
    const kick = readFileSync(join(out, names[2]), "utf8");
    assert.ok(kick.includes("\n10\n0.36\n20\n3.376\n30\n0\n40\n0.855\n1\nToe Kick\n"));
    const labels = readFileSync(join(out, names[3]), "utf8");
    assert.ok(
      labels.startsWith(
        "Kerfwise Part Labels\nCustomer: Sample Cabinet Shop\nJob: Smith Kitchen\n",
      ),
    );
  });
});

test("the tool refuses unreadable job files and empty cut lists, writing nothing", () => {
  withFolder((folder) => {
    const broken = join(folder, "broken.json");
    writeFileSync(broken, '{"rows": 5}');
    const empty = join(folder, "empty.json");
    writeFileSync(empty, JSON.stringify({ job: { customer: "A", name: "B" } }));
    const huge = join(folder, "huge.json");
    const hugeRows = [cutListRow({ part: "Side" }), cutListRow({ part: "Shelf", qty: "3000000" })];
    writeFileSync(huge, JSON.stringify({ job: { customer: "A", name: "B" }, rows: hugeRows }));
    const cases = [
      [join(folder, "missing.json"), "That job file could not be opened.\n"],
      [broken, "That job file could not be opened.\n"],
      [empty, "Add valid parts before building CNC files.\n"],
      [
        huge,
        "This cut list makes 3,000,001 pieces; a package holds at most 50,000. " +
          "Row 2 (Shelf) has the largest quantity: 3,000,000.\n",
      ],
    ];
    for (const [jobFile, message] of cases) {
      const out = join(folder, "out");
      const result = run(jobFile, out);
      assert.equal(result.status, 1, jobFile);
      assert.equal(result.stderr, message);
      assert.equal(result.stdout, "");
      assert.equal(existsSync(out), false);
    }
  });
});

test("the tool reads fractions in sizes when the job file turns them on", () => {
  withFolder((folder) => {
    for (const [fractionInput, size] of [
      [true, "23 1/2 x 30 1/4"],
      [false, "23 x 30"],
    ]) {
      const doc = freshDocument(fixedClock());
      doc.job = { ...doc.job, customer: "Lee", name: "Bath" };
      doc.settings.fractionInput = fractionInput;
      doc.rows = [cutListRow({ part: "Side", width: "23-1/2", length: "30 1/4" })];
      const jobFile = join(folder, `fractions-${fractionInput}.json`);
      writeFileSync(jobFile, jobFileText(doc));
      const out = join(folder, `out-${fractionInput}`);
      const result = run(jobFile, out);
      assert.equal(result.status, 0, result.stderr);
      const labels = readFileSync(join(out, "Lee - Bath - Labels.txt"), "utf8");
      assert.ok(labels.includes(`\nSide\n${size}\n`), labels);
    }
  });
});

// The sample job switched to millimetres on the General tab, saved as a job file.
function metricSampleFile(folder, settings = {}) {
  const doc = freshDocument(fixedClock());
  loadSampleJob(doc, fixedClock());
  switchUnits(
    doc,
    "mm",
    createEdit(doc.rows, () => cutListRow()),
  );
  Object.assign(doc.settings, settings);
  const jobFile = join(folder, `metric-${Object.keys(settings).join("-")}.json`);
  writeFileSync(jobFile, jobFileText(doc));
  return jobFile;
}

test("the tool builds a job in millimetres: DXF in mm, the CAM form declaring mm, report in metres", () => {
  withFolder((folder) => {
    const prefix = "Sample Cabinet Shop - Smith Kitchen";
    const out = join(folder, "out");
    const result = run(metricSampleFile(folder), out);
    assert.equal(result.status, 0, result.stderr);
    const read = (name) => readFileSync(join(out, `${prefix} - ${name}`), "utf8");
    const door = read("White Melamine.dxf");
    // The first door's bottom line runs 762 mm; its label sits 19.05 mm in, 31.75 mm tall.
    assert.ok(
      door.startsWith(
        "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\nCUT\n10\n0\n20\n0\n30\n0\n11\n762\n21\n0\n",
      ),
    );
    assert.ok(
      door.includes("0\nTEXT\n8\nTEXT\n10\n19.05\n20\n260.35\n30\n0\n40\n31.75\n1\nUpper Door\n"),
    );
    assert.ok(door.includes("\n1\n374.65 x 762\n"));
    assert.equal(
      read("Report.txt"),
      "Kerfwise Job Summary\n=======================\nCustomer: Sample Cabinet Shop\n" +
        "Job: Smith Kitchen\nDate: 03/07/2026\nCreated By: User\n\nTotal Pieces: 15\n" +
        "Total Edge Banding: 14.35 m\nTotal Edge Passes: 22\n\nMaterial Summary\n" +
        "White Melamine: 10 pieces, estimated 2 sheet(s)\n" +
        "Maple Plywood: 2 pieces, estimated 1 sheet(s)\nMDF: 3 pieces, estimated 1 sheet(s)\n",
    );
    assert.ok(
      read("Labels.txt").includes("\nUpper Door\n374.65 x 762\nWhite Melamine\nEB: All 4\n"),
    );
    assert.ok(read("Labels.txt").includes("\nToe Kick\n114.3 x 2438.4\nMDF\n"));

    const camOut = join(folder, "cam");
    const cam = run(metricSampleFile(folder, { dxfForCam: true }), camOut);
    assert.equal(cam.status, 0, cam.stderr);
    const kick = readFileSync(join(camOut, `${prefix} - MDF.dxf`), "utf8");
    assert.ok(kick.includes("\n9\n$INSUNITS\n70\n4\n9\n$MEASUREMENT\n70\n1\n"), kick.slice(0, 300));
    assert.ok(kick.includes("\n0\nVERTEX\n8\nCUT\n10\n2438.4\n20\n0\n30\n0\n"));
  });
});

test("a job file in inches, with the units named or not, builds the same files", () => {
  withFolder((folder) => {
    const built = (settings, name) => {
      const doc = freshDocument(fixedClock());
      loadSampleJob(doc, fixedClock());
      Object.assign(doc.settings, settings);
      const text = JSON.parse(jobFileText(doc));
      if (settings.units === undefined) delete text.settings.units;
      const jobFile = join(folder, `${name}.json`);
      writeFileSync(jobFile, JSON.stringify(text));
      const out = join(folder, name);
      assert.equal(run(jobFile, out).status, 0);
      return readdirSync(out)
        .sort()
        .map((file) => [file, readFileSync(join(out, file), "utf8")]);
    };
    for (const dxfForCam of [false, true]) {
      const named = built({ units: "in", dxfForCam }, `named-${dxfForCam}`);
      assert.deepEqual(built({ dxfForCam }, `unnamed-${dxfForCam}`), named);
      const report = named.find(([file]) => file.endsWith("Report.txt"))[1];
      assert.ok(report.includes("\nTotal Edge Banding: 47.08 LF\n"));
    }
  });
});

test("with sheet layouts on, the tool lays the sample job out through kerfwise-cli", () => {
  const parts = { "Upper Door": 4, "Base Shelf": 6, "End Panel": 2, "Toe Kick": 3 };
  const cam = { dxfForCam: true, layoutCuts: "guillotine", layoutSpacing: "0.375" };
  const cases = [
    // settings, spacing, margin, the sheet outlines drawn
    [{}, 0.25, 0.5, [[0, 0, 97, 49]]],
    [{ ...cam, layoutMargin: "0.375" }, 0.375, 0.375, []],
    [
      { ...cam, layoutMargin: "0.375", drawSheetOutlineForCam: true },
      0.375,
      0.375,
      [[0, 0, 97, 49]],
    ],
  ];
  for (const [settings, spacing, margin, outlines] of cases) {
    withFolder((folder) => {
      const out = join(folder, "out");
      const result = run(sheetJobFile(folder, settings), out);
      assert.equal(result.status, 0, result.stderr);
      const names = result.stdout.trim().split("\n");
      const dxfNames = names.filter((name) => name.endsWith(".dxf"));
      for (const name of dxfNames) {
        assert.match(name, /^Sample Cabinet Shop - Smith Kitchen - .+ - Sheet \d+ of \d+\.dxf$/);
      }
      const read = spawnSync(PYTHON, [SHEETS_READER, ...dxfNames.map((n) => join(out, n))], {
        encoding: "utf8",
      });
      assert.equal(read.status, 0, read.stderr);
      const files = Object.values(JSON.parse(read.stdout));
      const seen = {};
      for (const file of files) {
        assert.deepEqual(file.problems, []);
        assert.deepEqual(file.sheets, outlines);
        for (const [index, box] of file.pieces.entries()) {
          // Inside the sheet less its trim, and never closer to another than the spacing.
          assert.ok(box[0] >= margin - 1e-6 && box[1] >= margin - 1e-6, String(box));
          assert.ok(box[2] <= 97 - margin + 1e-6 && box[3] <= 49 - margin + 1e-6, String(box));
          for (const other of file.pieces.slice(index + 1)) {
            assert.ok(gapBetween(box, other) >= spacing - 1e-6, `${box} ${other}`);
          }
        }
        // Each label leads with its part number, the row and copy ("1-3 Upper Door").
        for (const part of Object.keys(parts)) {
          const named = new RegExp(`^\\d+(-\\d+)? ${part}$`);
          seen[part] = (seen[part] ?? 0) + file.texts.filter((text) => named.test(text)).length;
        }
      }
      // Every piece once: as many outlines as pieces, each part named as often as it is cut.
      assert.equal(
        files.reduce((sum, file) => sum + file.pieces.length, 0),
        15,
      );
      assert.deepEqual(seen, parts);

      // The report's sheets and the labels' sheets are the files.
      const report = readFileSync(
        join(out, "Sample Cabinet Shop - Smith Kitchen - Report.txt"),
        "utf8",
      );
      const labels = readFileSync(
        join(out, "Sample Cabinet Shop - Smith Kitchen - Labels.txt"),
        "utf8",
      );
      for (const material of ["White Melamine", "Maple Plywood", "MDF"]) {
        const count = dxfNames.filter((n) => n.includes(` - ${material} - Sheet `)).length;
        assert.match(
          report,
          new RegExp(`\n${material}: \\d+ pieces, ${count} sheet\\(s\\) laid out, \\d+% used\n`),
        );
        const blocks = labels
          .split("-".repeat(23))
          .filter((block) => block.includes(`\n${material}\n`));
        for (const block of blocks)
          assert.match(block, new RegExp(`\n${material} · Sheet [1-${count}] of ${count}\n$`));
      }
    });
  }
});

test("pieces of a material with grain keep their length along the sheet's length", () => {
  // Sizes along x and y. With grain every piece lies as the cut list gives it, length along
  // x; without, a 60 wide piece fits a 49 wide sheet only turned.
  const cases = [
    // grain, extra row, the White Melamine pieces' sizes that may appear
    [true, null, ["30 14.75", "34.5 22.5"]],
    [false, { part: "Wide", width: "60", length: "40" }, ["60 40"]],
  ];
  for (const [grain, extra, allowed] of cases) {
    withFolder((folder) => {
      const doc = freshDocument(fixedClock());
      loadSampleJob(doc, fixedClock());
      doc.settings.sheetLayouts = true;
      if (grain) doc.settings.materials[0].grain = true;
      if (extra) doc.rows = [cutListRow({ material: "White Melamine", ...extra })];
      const jobFile = join(folder, "grain.json");
      writeFileSync(jobFile, jobFileText(doc));
      const out = join(folder, "out");
      const result = run(jobFile, out);
      assert.equal(result.status, 0, result.stderr);
      const names = result.stdout.split("\n").filter((name) => name.includes("White Melamine"));
      const read = spawnSync(PYTHON, [SHEETS_READER, ...names.map((n) => join(out, n))], {
        encoding: "utf8",
      });
      const sizes = Object.values(JSON.parse(read.stdout)).flatMap((file) =>
        file.pieces.map((box) => `${box[2] - box[0]} ${box[3] - box[1]}`),
      );
      assert.equal(sizes.length, extra ? 1 : 10);
      assert.ok(
        sizes.every((size) => allowed.includes(size)),
        sizes.join(", "),
      );
    });
  }
});

test("without kerfwise-cli the tool says where it looked and writes nothing", () => {
  withFolder((folder) => {
    const out = join(folder, "out");
    const missing = join(folder, "no-such-cli");
    const result = runWith({ KERFWISE_CLI: missing }, sheetJobFile(folder, {}), out);
    assert.equal(result.status, 1);
    assert.equal(result.stderr, `KERFWISE_CLI names ${missing}, which does not exist.\n`);
    assert.equal(existsSync(out), false);
  });
});
