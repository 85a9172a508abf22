// A kitchen kept in a spreadsheet, in the real window: grouped by cabinet in the settings,
// imported through the native file dialog, built, and its labels printed by cabinet.
import { test } from "node:test";
import assert from "node:assert/strict";
import { mkdtempSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import * as XLSX from "../../src/vendor/sheetjs/xlsx.mjs";
import { startApp, testOutput } from "./harness.mjs";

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
