// The sample kitchen laid out for a panel saw by the window's own engine, in two and in three
// stages: every diagram's cuts and cutting list are those of the engine's answer, no sheet needs
// more turns of the panel than the saw makes, each piece comes off under one cut, and the
// printed diagrams and the cutting list are saved with the report.
import { test } from "node:test";
import assert from "node:assert/strict";
import { existsSync, mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { startApp, testOutput } from "./harness.mjs";
import { sampleJobWithLayouts } from "../support/fixtures.mjs";
import { pdfPageSizes, pdfPageToPng, pdfText } from "../support/printed-sheets.mjs";
import { expectedSawSheets, shownCutLines } from "../support/saw-cut-lists.mjs";

const PIECES = 15;

async function waitUntil(check, what, timeoutMs = 20_000) {
  const end = Date.now() + timeoutMs;
  while (!check()) {
    if (Date.now() > end) throw new Error(`timed out waiting until ${what}`);
    await new Promise((done) => setTimeout(done, 100));
  }
}

test("the sample kitchen cut in two and in three stages: lists as the answers say", async () => {
  const app = await startApp();
  const outputFolder = mkdtempSync(join(tmpdir(), "kerfwise-saw-"));
  const csv = join(
    outputFolder,
    "Sample Cabinet Shop",
    "Smith Kitchen",
    "Reports",
    "Sample Cabinet Shop - Smith Kitchen - Cutting List.csv",
  );
  try {
    const { page } = app;
    for (const stages of [2, 3]) {
      const doc = sampleJobWithLayouts({
        layoutCuts: "guillotine",
        layoutStages: stages,
        outputFolder,
        saveEachBuild: true,
      });
      await page.evaluate((text) => {
        const sequence = Number(localStorage.getItem("kerfwise-v07-sequence") ?? 0) + 1000;
        localStorage.setItem("kerfwise-v07", text);
        localStorage.setItem("kerfwise-v07-sequence", String(sequence));
      }, JSON.stringify(doc));
      await page.reload();
      await page.locator("#page-production.current").waitFor();
      await page.locator("#page-actions button", { hasText: "Build CNC Files" }).click();
      await page.locator("#page-package.current").waitFor({ timeout: 30_000 });
      const built = await page.evaluate(() => JSON.parse(localStorage.getItem("kerfwise-v07")));

      // The answers: no sheet deeper than the saw's stages, a last trim cut aside.
      for (const kept of built.generated.sheetLayouts) {
        for (const sheet of kept.sheets) {
          assert.ok(sheet.stages <= stages, `${sheet.stages} stages`);
          for (const cut of sheet.cuts)
            assert.ok(cut.stage <= stages || cut.trim, JSON.stringify(cut));
        }
      }
      const sheets = expectedSawSheets(built);
      let yielded = 0;
      for (const sheet of sheets) {
        const card = page.locator(`.dxf-preview[data-file="${sheet.fileName}"]`);
        await card.locator(".cut-list").waitFor();
        assert.deepEqual(await card.locator(".sheet-cut-number").allTextContents(), sheet.drawn);
        const shown = await shownCutLines(card.locator(".cut-list"));
        assert.deepEqual(shown, sheet.lines, `${stages} stages, ${sheet.fileName}`);
        // Every piece under exactly one cut: the pieces named across a sheet's list are its own.
        const named = shown.flatMap(([, , , , yields]) =>
          ["trim", "strip", "waste"].includes(yields) ? [] : yields.split(", "),
        );
        // (A sheet that stands for identical ones names its pieces by their rows alone.)
        if (sheet.repeats === 1) assert.equal(new Set(named).size, named.length, sheet.fileName);
        yielded += named.length * sheet.repeats;
      }
      assert.equal(yielded, PIECES);
      assert.match(built.generated.report, /\nTotal Cuts: \d+\nTotal Cut Length: [\d.]+ LF/);
      // The build is written with its cutting list beside the report.
      await waitUntil(
        () => existsSync(csv) && readFileSync(csv, "utf8") === built.generated.cuttingList,
        "the cutting list is saved",
      );
      if (stages === 3) {
        const card = page.locator(`.dxf-preview[data-file="${sheets[0].fileName}"]`);
        await card.scrollIntoViewIfNeeded();
        await card.screenshot({ path: join(testOutput, "cutting-list.png") });
        // The printed diagrams: a page per distinct sheet, each with its cuts' numbers and
        // fence settings.
        await page.click("#print-diagrams");
        await page.click("#diagram-print-go");
        const pdfName = "Sample Cabinet Shop - Smith Kitchen - Cutting Diagrams.pdf";
        await page.locator("#toast", { hasText: `Saved ${pdfName}` }).waitFor({ timeout: 30_000 });
        const pdf = join(outputFolder, "Sample Cabinet Shop", "Smith Kitchen", "Reports", pdfName);
        const pages = pdfText(pdf).split("\f");
        assert.equal(pdfPageSizes(pdf).length, sheets.length);
        sheets.forEach((sheet, index) => {
          for (const [, number, fence] of sheet.lines) {
            assert.match(pages[index], new RegExp(`(^|\\s)${number}(\\s|$)`, "m"), sheet.fileName);
            assert.ok(pages[index].includes(fence), `${sheet.fileName}: ${fence}`);
          }
        });
        pdfPageToPng(pdf, join(testOutput, "cutting-list-pdf"), { page: 1, dpi: 110 });
      }
    }
  } finally {
    await app.close();
    rmSync(outputFolder, { recursive: true, force: true });
  }
});
