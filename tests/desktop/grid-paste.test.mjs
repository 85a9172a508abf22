// Pasting into the cut-list grid in the real window: a block copied from a spreadsheet goes in
// with Ctrl+V from the clicked cell, the grid's own menu (never the web view's) pastes again
// through the clipboard, and both survive in local storage.
import { test } from "node:test";
import assert from "node:assert/strict";
import { startApp } from "./harness.mjs";

const copied =
  'Upper Door\tMaple Plywood\tDoor\t2\t14.75\t30\r\n12" Shelf\tMDF\tShelf\t6\t22.5\t34.5\r\n';

test("a spreadsheet block pastes with Ctrl+V and from the grid's menu", async () => {
  const app = await startApp();
  try {
    const { page } = app;
    await page.locator("#setup-overlay").waitFor({ state: "visible" });
    await page.click("#setup-skip");
    await page.locator("#setup-overlay").waitFor({ state: "hidden" });
    await page.click('#nav button[data-page="production"]');
    await page.locator("#page-production.current").waitFor();
    await page.evaluate((text) => navigator.clipboard.writeText(text), copied);

    const cell = (row, col) =>
      page.locator(`#sheet-body .cell[data-row="${row}"][data-col="${col}"]`);
    await cell(0, 0).click();
    await page.keyboard.press("Control+V");
    await page.locator("#toast", { hasText: "Pasted from Excel." }).waitFor();

    const nativeMenu = page.evaluate(
      () =>
        new Promise((done) =>
          window.addEventListener("contextmenu", (event) => done(event.defaultPrevented), {
            once: true,
          }),
        ),
    );
    await cell(26, 0).click({ button: "right" });
    assert.equal(await nativeMenu, true, "the web view's own menu is suppressed");
    await page.locator(".context-menu button", { hasText: "Paste" }).click();
    await page.waitForFunction(
      () => JSON.parse(localStorage.getItem("kerfwise-v07")).rows.length === 28,
    );
    await page.waitForFunction(
      () => JSON.parse(localStorage.getItem("kerfwise-v07")).rows[27].part === '12" Shelf',
    );

    const rows = await page.evaluate(() => JSON.parse(localStorage.getItem("kerfwise-v07")).rows);
    const summary = (row) => [row.part, row.material, row.type, row.front, row.back].join("|");
    assert.deepEqual(rows.slice(0, 2).map(summary), [
      "Upper Door|Maple Plywood|Door|X|X",
      '12" Shelf|MDF|Shelf|X|',
    ]);
    assert.deepEqual(rows.slice(26, 28).map(summary), rows.slice(0, 2).map(summary));
    assert.equal(await page.textContent("#stat-pieces"), "16");
  } finally {
    await app.close();
  }
});
