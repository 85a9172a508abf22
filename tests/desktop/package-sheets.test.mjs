// A package of hundreds of sheets in the real window, laid out by its own engine: the window's
// web engine draws only the diagrams near the view, and "go to sheet" brings one into it.
import { test } from "node:test";
import assert from "node:assert/strict";
import { startApp } from "./harness.mjs";
import { generatedCutList } from "../../bench/generated-cut-list.mjs";

const MOST_DRAWN = 12;

test("a long package draws only the diagrams near the view and goes to a sheet", async () => {
  const app = await startApp();
  try {
    const { page } = app;
    const doc = {
      activePage: "production",
      job: { customer: "Shop", name: "Long", material: "White Melamine", sheet: "49 x 97" },
      rows: generatedCutList(600),
      settings: { setupComplete: true, sheetLayouts: true },
    };
    await page.evaluate((text) => {
      const sequence = Number(localStorage.getItem("kerfwise-v07-sequence") ?? 0) + 1000;
      localStorage.setItem("kerfwise-v07", text);
      localStorage.setItem("kerfwise-v07-sequence", String(sequence));
    }, JSON.stringify(doc));
    await page.reload();
    await page.locator("#page-production.current").waitFor();
    await page.locator("#page-actions button", { hasText: "Build CNC Files" }).click();
    await page.locator("#page-package.current").waitFor({ timeout: 60_000 });
    await page.locator("#package-previews svg.dxf-picture").first().waitFor();

    const facts = () =>
      page.evaluate(() => ({
        cards: document.querySelectorAll("#package-previews .dxf-preview").length,
        drawn: document.querySelectorAll("#package-previews svg.dxf-picture").length,
      }));
    const opened = await facts();
    assert.ok(opened.cards > 100, `${opened.cards} diagrams`);
    assert.ok(opened.drawn <= MOST_DRAWN, `${opened.drawn} drawn`);

    const names = await page.evaluate(() =>
      Object.keys(JSON.parse(localStorage.getItem("kerfwise-v07")).generated.dxf),
    );
    const sheets = names.filter((name) => name.includes(" - Maple Plywood - Sheet ")).length;
    const choices = await page.locator("#sheet-nav-material option").allTextContents();
    await page.selectOption("#sheet-nav-material", {
      index: choices.findIndex((text) => text.startsWith("Maple Plywood (")),
    });
    await page.fill("#sheet-nav-number", String(sheets));
    await page.click("#sheet-nav-go");
    const target = page.locator("#package-previews .dxf-preview.sheet-target");
    await target.locator("svg.dxf-picture").waitFor();
    assert.match(await target.locator(".sheet-caption").textContent(), new RegExp(`of ${sheets}`));
    const box = await target.boundingBox();
    const height = await page.evaluate(() => innerHeight);
    assert.ok(box.y >= 0 && box.y < height, JSON.stringify(box));
    const after = await facts();
    assert.ok(after.drawn <= MOST_DRAWN, `${after.drawn} drawn`);
  } finally {
    await app.close();
  }
});
