// Sheet layouts in the real window: the sample job laid out by the window's own engine, one
// DXF per sheet delivered into the output folder tree and read back by ezdxf, the report's
// sheets equal to the files, and the cutting diagrams printed into a PDF of one page per sheet
// beside the report; a long layout that runs beside a window that keeps answering, its answers
// in the order they were asked, and Cancel.
import { test } from "node:test";
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { existsSync, mkdtempSync, readdirSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import { setUpWithOutputFolder, startApp } from "./harness.mjs";
import { pdfPageSizes } from "../support/printed-sheets.mjs";

const SHEETS_READER = fileURLToPath(new URL("../readers/ezdxf-sheets.py", import.meta.url));
const PYTHON = "/usr/bin/python3";

// How far apart two boxes [x0, y0, x1, y1] lie: the larger of their gaps along x and along y.
function gapBetween(a, b) {
  return Math.max(b[0] - a[2], a[0] - b[2], b[1] - a[3], a[1] - b[3]);
}

async function waitUntil(check, what, timeoutMs = 30_000) {
  const end = Date.now() + timeoutMs;
  while (!check()) {
    if (Date.now() > end) throw new Error(`timed out waiting until ${what}`);
    await new Promise((done) => setTimeout(done, 100));
  }
}

// First-run setup with the output folder, sheet layouts switched on, the sample job built.
async function buildSampleOnSheets(page) {
  await setUpWithOutputFolder(page);
  await page.click('#nav button[data-page="settings"]');
  await page.click('[data-tab="dxf"]');
  await page.click('[data-toggle="sheetLayouts"]');
  await page.click('#nav button[data-page="job"]');
  await page.locator("#page-actions button", { hasText: "Open Sample" }).click();
  await page.locator("#page-production.current").waitFor();
  await page.locator("#page-actions button", { hasText: "Build CNC Files" }).click();
  await page.locator("#page-package.current").waitFor({ timeout: 30_000 });
}

test("sample job laid out on sheets: per-sheet DXFs, the report's counts, the diagram PDF", async () => {
  const outputFolder = mkdtempSync(join(tmpdir(), "kerfwise-output-"));
  const app = await startApp({ dialogAnswers: [outputFolder] });
  try {
    const { page } = app;
    await buildSampleOnSheets(page);

    const generated = await page.evaluate(
      () => JSON.parse(localStorage.getItem("kerfwise-v07")).generated,
    );
    const names = Object.keys(generated.dxf);
    await page.click("#download-dxfs");
    const folder = join(outputFolder, "Sample Cabinet Shop", "Smith Kitchen", "DXF");
    await waitUntil(
      () => names.every((name) => existsSync(join(folder, name))),
      "every sheet's DXF is saved",
    );
    assert.deepEqual(readdirSync(folder).sort(), [...names].sort());
    const read = spawnSync(PYTHON, [SHEETS_READER, ...names.map((name) => join(folder, name))], {
      encoding: "utf8",
    });
    assert.equal(read.status, 0, read.stderr);
    const files = Object.values(JSON.parse(read.stdout));
    assert.equal(
      files.reduce((sum, file) => sum + file.pieces.length, 0),
      15,
    );
    for (const file of files) {
      assert.deepEqual(file.sheets, [[0, 0, 97, 49]]);
      // Inside the sheet less its 0.5 trim, and at least the 0.25 spacing from one another.
      file.pieces.forEach((box, index) => {
        assert.ok(box[0] >= 0.5 - 1e-6 && box[1] >= 0.5 - 1e-6, String(box));
        assert.ok(box[2] <= 96.5 + 1e-6 && box[3] <= 48.5 + 1e-6, String(box));
        for (const other of file.pieces.slice(index + 1)) {
          assert.ok(gapBetween(box, other) >= 0.25 - 1e-6, `${box} ${other}`);
        }
      });
    }
    // Each label names the material and sheet its piece comes off.
    const sheetLines = generated.labels
      .split("\n")
      .filter((line) => /^(White Melamine|Maple Plywood|MDF) · Sheet \d+ of \d+$/.test(line));
    assert.equal(sheetLines.length, 15);
    for (const material of ["White Melamine", "Maple Plywood", "MDF"]) {
      const count = names.filter((name) => name.includes(` - ${material} - Sheet `)).length;
      assert.match(
        generated.report,
        new RegExp(`\\n${material}: \\d+ pieces, ${count} sheet\\(s\\)`),
      );
    }

    await page.click("#print-diagrams");
    await page.click("#diagram-print-go");
    const pdfName = "Sample Cabinet Shop - Smith Kitchen - Cutting Diagrams.pdf";
    await page.locator("#toast", { hasText: `Saved ${pdfName}` }).waitFor({ timeout: 30_000 });
    const pdf = join(outputFolder, "Sample Cabinet Shop", "Smith Kitchen", "Reports", pdfName);
    const sizes = pdfPageSizes(pdf);
    assert.equal(sizes.length, names.length);
    for (const size of sizes) assert.deepEqual(size.map(Math.round), [792, 612]);
  } finally {
    await app.close();
  }
});

// Many odd pieces with a long time limit: a layout that searches for seconds.
function slowLayoutRequest() {
  const pieces = Array.from({ length: 5000 }, (_, i) => ({
    id: `p${i}`,
    width: 5 + ((i * 37) % 29) + 0.13 * (i % 11),
    length: 9 + ((i * 53) % 61) + 0.29 * (i % 13),
  }));
  return {
    sheets: [
      { width: 49, length: 97 },
      { width: 61, length: 121 },
    ],
    pieces,
    spacing: 0.25,
    margin: 0.5,
    cuts: "guillotine",
    rotation: true,
    timeLimitMs: 30_000,
  };
}

test("a long layout runs while the window answers; answers keep their order; Cancel keeps the package", async () => {
  const app = await startApp({ dialogAnswers: [tmpdir()] });
  try {
    const { page } = app;
    await buildSampleOnSheets(page);
    const storedPackage = () =>
      page.evaluate(() => JSON.parse(localStorage.getItem("kerfwise-v07")).generated);
    const before = await storedPackage();

    // The slow layout first, then a quick command: the quick one answers after it.
    await page.evaluate((request) => {
      globalThis.__answers = [];
      const note = (what) => () => globalThis.__answers.push(what);
      globalThis.kerfwiseBridge
        .invoke("lay_out_sheets", request)
        .then(note("slow"), note("slow failed"));
      globalThis.kerfwiseBridge
        .invoke("read_job_snapshot", {})
        .then(note("quick"), note("quick failed"));
    }, slowLayoutRequest());
    const answers = () => page.evaluate(() => globalThis.__answers);

    // Meanwhile the window takes clicks and draws the screens they change to.
    await page.click('#nav button[data-page="production"]');
    await page.locator("#page-production.current").waitFor();
    await page.locator('#sheet-body .cell[data-row="0"][data-col="3"]').fill("5");
    await page.locator("#page-actions button", { hasText: "Build CNC Files" }).click();
    // This build's layouts wait behind the slow one, so its progress shows; Cancel drops it.
    await page.locator("#layout-progress:not([hidden])").waitFor();
    assert.deepEqual(await answers(), []);
    await page.click("#layout-cancel");
    await page.locator("#layout-progress").waitFor({ state: "hidden" });

    // A command asked now answers after the cancelled layout's own answer came and went.
    await page.evaluate(() => globalThis.kerfwiseBridge.invoke("read_job_snapshot", {}));
    assert.deepEqual(await answers(), ["slow", "quick"]);
    assert.equal(await page.locator("#page-production.current").count(), 1);
    assert.deepEqual(await storedPackage(), before);
    assert.equal(
      await page.textContent("#toast"),
      "Sheet layout cancelled. The package is as it was.",
    );
  } finally {
    await app.close();
  }
});
