// "Build CNC Files" in the real window for a large job laid out on sheets, with the output
// folder set (each build written as it is made: every sheet's DXF, the labels and the report,
// and the earlier build's sheet files moved aside) and without one. Prints, per run, the time
// from the click to the frame that shows the package screen (layouts by the window's engine,
// the package with every DXF read back, the diagrams) and to the notice that the files are on
// disk, then the medians; asserts nothing. Figures vary with the machine's load. Run under an X server:
//   xvfb-run -a node bench/window-build.mjs [rows] [runs]
import { mkdtempSync, readdirSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { startApp } from "../tests/desktop/harness.mjs";
import { generatedCutList } from "./generated-cut-list.mjs";

const rows = Number(process.argv[2] ?? 2000);
const runs = Number(process.argv[3] ?? 3);

function jobDocument(outputFolder) {
  return {
    activePage: "production",
    job: { customer: "Bench", name: "Sheets", material: "White Melamine", sheet: "49 x 97" },
    rows: generatedCutList(rows),
    settings: { setupComplete: true, sheetLayouts: true, saveEachBuild: true, outputFolder },
  };
}

// Restarts the page on `doc`, its sequence past the window's durable copy so the page takes it.
async function openWith(page, doc) {
  await page.evaluate((text) => {
    const sequence = Number(localStorage.getItem("kerfwise-v07-sequence") ?? 0) + 1000;
    localStorage.setItem("kerfwise-v07", text);
    localStorage.setItem("kerfwise-v07-sequence", String(sequence));
  }, JSON.stringify(doc));
  await page.reload();
  await page.locator("#page-production.current").waitFor({ timeout: 60_000 });
}

// One build: [ms to the frame that draws the package screen, ms to the notice that the files
// are on disk (null without a folder)], both taken by the page's own clock, so a busy page
// cannot delay the reading.
async function build(page, intoFolder) {
  await page.evaluate(() => {
    const { document, MutationObserver, requestAnimationFrame } = globalThis;
    const marks = (globalThis.__buildMarks = { start: 0, shown: null, written: null });
    const screen = document.getElementById("page-package");
    new MutationObserver(() => {
      if (marks.shown === null && screen.classList.contains("current")) {
        marks.shown = -1;
        requestAnimationFrame(() => (marks.shown = performance.now() - marks.start));
      }
    }).observe(screen, { attributeFilter: ["class"] });
    const toast = document.getElementById("toast");
    new MutationObserver(() => {
      if (
        marks.written === null &&
        toast.textContent.startsWith("Production package ready. Saved ")
      ) {
        marks.written = performance.now() - marks.start;
      }
    }).observe(toast, { childList: true, characterData: true, subtree: true });
    const button = [...document.querySelectorAll("#page-actions button")].find(
      (candidate) => candidate.textContent === "Build CNC Files",
    );
    marks.start = performance.now();
    button.click();
  });
  const done = intoFolder
    ? "globalThis.__buildMarks.written !== null"
    : "globalThis.__buildMarks.shown > 0";
  await page.waitForFunction(done, null, { timeout: 120_000, polling: 100 });
  const marks = await page.evaluate(() => globalThis.__buildMarks);
  return [marks.shown, intoFolder ? marks.written : null];
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const ms = (value) => `${value.toFixed(0).padStart(7)} ms`;

const outputFolder = mkdtempSync(join(tmpdir(), "kerfwise-bench-output-"));
const app = await startApp();
const figures = { folder: [], written: [], none: [] };
try {
  const { page } = app;
  for (let run = 0; run < runs; run += 1) {
    // Alternating, so both see the same machine; each build is the first of its page.
    await openWith(page, jobDocument(outputFolder));
    const [shown, written] = await build(page, true);
    figures.folder.push(shown);
    figures.written.push(written);
    await openWith(page, jobDocument(""));
    const [plain] = await build(page, false);
    figures.none.push(plain);
    console.log(
      `run ${run + 1}: with the output folder ${ms(shown)} to the screen, ${ms(written)} to the ` +
        `files on disk; without ${ms(plain)}`,
    );
  }
  const dxfFolder = join(outputFolder, "Bench", "Sheets", "DXF");
  const sheets = readdirSync(dxfFolder).filter((name) => name.endsWith(".dxf")).length;
  console.log(`${rows} rows, ${sheets} sheet files in ${dxfFolder}`);
  console.log(
    `Build CNC Files, output folder set, to the files on disk: ${ms(median(figures.written))}`,
  );
  console.log(
    `  of which to the package screen:                     ${ms(median(figures.folder))}`,
  );
  console.log(`Build CNC Files, no output folder:                     ${ms(median(figures.none))}`);
} finally {
  await app.close();
  rmSync(outputFolder, { recursive: true, force: true });
}
