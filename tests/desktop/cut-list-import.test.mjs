// Spreadsheet files in the real window: a kitchen grouped by cabinet in the settings, imported
// through the native file dialog, built and its labels printed by cabinet; and the exports
// saved into the output folder.
import { test } from "node:test";
import assert from "node:assert/strict";
import { existsSync, mkdtempSync, readFileSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import * as XLSX from "../../src/vendor/sheetjs/xlsx.mjs";
import { readCutListFile } from "../../src/engine/sheets/read-cut-list.js";
import { setUpWithOutputFolder, startApp, testOutput } from "./harness.mjs";

// A title across the top, then the header in another order than the grid's.
function kitchenFile(folder) {
  const lines = [
    ["Jones Kitchen"],
    ["Cabinet", "Part", "Qty", "Length", "Width", "Material"],
    ["U4 Upper", "Side", "2", "30", "12", "White Melamine"],
    ["B3 Sink Base", "Bottom", "1", "33", "23 1/4", "White Melamine"],
    ["", "Filler", "1", "30", "3", "White Melamine"],
    ["B3 Sink Base", "Side", "2", "34 1/2", "23 1/4", "White Melamine"],
  ];
  const book = XLSX.utils.book_new();
  XLSX.utils.book_append_sheet(book, XLSX.utils.aoa_to_sheet(lines), "Cut List");
  const path = join(folder, "jones kitchen.xlsx");
  writeFileSync(path, new Uint8Array(XLSX.write(book, { type: "array", bookType: "xlsx" })));
  return path;
}

test("a spreadsheet imported, grouped by cabinet, built: labels print by cabinet", async () => {
  const file = kitchenFile(mkdtempSync(join(tmpdir(), "kerfwise-sheets-")));
  const app = await startApp({ dialogAnswers: [file] });
  try {
    const { page } = app;
    await page.locator("#setup-overlay").waitFor({ state: "visible" });
    await page.click("#setup-skip");
    await page.locator("#setup-overlay").waitFor({ state: "hidden" });

    await page.click('#nav button[data-page="settings"]');
    await page.click('[data-tab="labels"]');
    await page.click('[data-toggle="groupByCabinet"]');
    await page.selectOption("#setting-labelOrder", "cabinet");

    await page.click('#nav button[data-page="production"]');
    await page.locator("#page-actions button", { hasText: "Import Cut List" }).click();
    const dialog = await app.waitFor((event) => event.event === "dialog");
    assert.match(JSON.stringify(dialog.filters), /xlsx/);
    await page.locator("#toast", { hasText: "Imported 4 rows from jones kitchen.xlsx" }).waitFor();
    const cabinets = await page.$$eval('#sheet-body .cell[data-col="0"]', (cells) =>
      cells.slice(0, 4).map((cell) => cell.value),
    );
    assert.deepEqual(cabinets, ["U4 Upper", "B3 Sink Base", "", "B3 Sink Base"]);

    await page.locator("#page-actions button", { hasText: "Build CNC Files" }).click();
    await page.locator("#page-package.current").waitFor();
    await page.click("#print-labels");
    const labels = await page.$$eval("#label-sheets .part-label", (nodes) =>
      nodes.map((node) => node.querySelector(".label-cabinet")?.textContent ?? ""),
    );
    assert.deepEqual(labels, [
      "B3 Sink Base",
      "B3 Sink Base",
      "B3 Sink Base",
      "U4 Upper",
      "U4 Upper",
      "",
    ]);
    await app.screenshot(join(testOutput, "window-cabinet-labels.png"));
  } finally {
    await app.close();
  }
});

// Waits for a file the page saves through the bridge.
async function saved(path, timeoutMs = 30_000) {
  const end = Date.now() + timeoutMs;
  while (!existsSync(path)) {
    if (Date.now() > end) throw new Error(`${path} was not saved`);
    await new Promise((done) => setTimeout(done, 100));
  }
  return readFileSync(path);
}

test("exports land in the output folder: the cut list as .xlsx, the parts and cutting lists in Reports", async () => {
  const outputFolder = mkdtempSync(join(tmpdir(), "kerfwise-output-"));
  const app = await startApp({ dialogAnswers: [outputFolder] });
  try {
    const { page } = app;
    await setUpWithOutputFolder(page);
    await page.click('#nav button[data-page="settings"]');
    await page.click('[data-tab="dxf"]');
    await page.click('[data-toggle="sheetLayouts"]');
    await page.selectOption("#setting-layoutCuts", "guillotine");
    await page.click('#nav button[data-page="job"]');
    await page.locator("#page-actions button", { hasText: "Open Sample" }).click();
    await page.locator("#page-production.current").waitFor();
    await page.locator("#page-actions button", { hasText: "Build CNC Files" }).click();
    await page.locator("#page-package.current").waitFor({ timeout: 30_000 });

    await page.click('#nav button[data-page="production"]');
    await page.locator("#page-actions button", { hasText: "Export" }).click();
    const job = join(outputFolder, "Sample Cabinet Shop", "Smith Kitchen");
    const prefix = "Sample Cabinet Shop - Smith Kitchen";
    await page.click('#cut-list-export [data-export="xlsx"]');
    const workbook = await saved(join(job, "Jobs", `${prefix} - Cut List.xlsx`));
    const read = readCutListFile(new Uint8Array(workbook), "cut list.xlsx");
    const rows = await page.evaluate(() =>
      JSON.parse(localStorage.getItem("kerfwise-v07")).rows.filter((row) => row.part !== ""),
    );
    assert.deepEqual(
      read.rows.slice(1).map((cells) => [cells[0], cells[4], cells[5]]),
      rows.map((row) => [row.part, row.width, row.length]),
    );

    await page.click('#cut-list-export [data-export="parts"]');
    const parts = String(await saved(join(job, "Reports", `${prefix} - Parts List.csv`)));
    const pieces = parts.trim().split("\r\n").slice(1);
    assert.equal(pieces.length, 15, "one line per piece of the sample job");
    assert.match(pieces[0], /^White Melamine · Sheet 1 of \d+,/);

    await page.click('#cut-list-export [data-export="cuts"]');
    const cuts = String(await saved(join(job, "Reports", `${prefix} - Cutting List.csv`)));
    assert.match(cuts, /^\uFEFFFile,Material,Sheets,/);
  } finally {
    await app.close();
  }
});
