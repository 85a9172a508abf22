// Sheets laid out for the panel saw in the page (the stand-in engine's cuts): the saw's settings
// on the DXF Output tab and in the request, each diagram's cuts numbered as its cutting list
// beside it numbers them, the printed diagrams once per distinct sheet with their lists, and the
// cutting list saved with the package.
import { describe, test } from "node:test";
import assert from "node:assert/strict";
import { mkdirSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { fakeLayOutSheets } from "../support/fake-sheet-engine.mjs";
import { cutListRow, sampleJobWithLayouts } from "../support/fixtures.mjs";
import { expectedSawSheets, shownCutLines } from "../support/saw-cut-lists.mjs";
import { pdfPageSizes, pdfText, printToPdf } from "../support/printed-sheets.mjs";
import {
  closeClean,
  newPage,
  repoRoot,
  seedStoredDocument,
  useBrowserSession,
} from "./support.mjs";

const session = useBrowserSession();
const outputFolder = join(repoRoot, "test-output");

// The window's bridge with the stand-in engine; every call kept in `__bridgeCalls`.
async function open(doc) {
  const page = await newPage(session.browser, { width: 1400, height: 900 });
  await page.addInitScript({
    content: `globalThis.__layOut = ${fakeLayOutSheets.toString()};
      globalThis.__bridgeCalls = [];
      globalThis.kerfwiseBridge = {
        invoke(name, args) {
          if (name === "save_job_snapshot" || name === "read_job_snapshot") return Promise.resolve(null);
          globalThis.__bridgeCalls.push({ name, args: JSON.parse(JSON.stringify(args)) });
          if (name === "save_output_file") {
            return Promise.resolve([args.baseFolder, args.customer, args.job, args.category, args.fileName].join("/"));
          }
          return Promise.resolve(name === "lay_out_sheets" ? globalThis.__layOut(args) : null);
        },
      };`,
  });
  await seedStoredDocument(page, doc);
  await page.goto(session.server.url);
  return page;
}

const stored = (page) => page.evaluate(() => JSON.parse(localStorage.getItem("kerfwise-v07")));
const calls = (page, name) =>
  page.evaluate((wanted) => globalThis.__bridgeCalls.filter((c) => c.name === wanted), name);

// The sample kitchen with eight alike panels of a material of their own, which fill two
// identical sheets.
function kitchen(settings = {}) {
  const doc = sampleJobWithLayouts(settings);
  doc.settings.materials.push({ name: "Birch Ply", width: 49, length: 97 });
  doc.rows.push(
    cutListRow({ part: "Panel", material: "Birch Ply", qty: "8", width: "23", length: "47" }),
  );
  return doc;
}

describe("sheets laid out for the panel saw", () => {
  test("the saw's settings show only with guillotine cuts and go with the request", async () => {
    const page = await open(kitchen());
    await page.click('#nav button[data-page="settings"]');
    await page.click('.settings-menu button[data-tab="dxf"]');
    const stages = page.locator("#setting-layoutStages");
    const firstCut = page.locator("#setting-layoutFirstCut");
    assert.equal(await stages.count(), 0);
    await page.selectOption("#setting-layoutCuts", "guillotine");
    await stages.waitFor();
    assert.deepEqual(await stages.locator("option").allTextContents(), [
      "2 (rip, crosscut)",
      "3 (rip, crosscut, trim)",
      "Unlimited",
    ]);
    assert.equal(await stages.inputValue(), "3");
    assert.deepEqual(await firstCut.locator("option").allTextContents(), [
      "Along the length (rip)",
      "Across the width",
      "Either",
    ]);
    assert.equal(await firstCut.inputValue(), "either");
    await stages.selectOption("2");
    await firstCut.selectOption("length");
    const { settings } = await stored(page);
    assert.deepEqual(
      [settings.layoutCuts, settings.layoutStages, settings.layoutFirstCut],
      ["guillotine", 2, "length"],
    );
    await page.click('#nav button[data-page="production"]');
    // The layouts asked in the background before the change were asked with free cuts.
    await page.evaluate(() => (globalThis.__bridgeCalls = []));
    await page.locator("#page-actions button", { hasText: "Build CNC Files" }).click();
    await page.locator("#page-package.current").waitFor();
    const asked = await calls(page, "lay_out_sheets");
    assert.ok(asked.length > 0);
    for (const call of asked) {
      assert.deepEqual(
        [call.args.cuts, call.args.stages, call.args.firstCut],
        ["guillotine", 2, "length"],
      );
    }
    // Back to free cuts: the saw's fields go, and the request asks nothing of a saw.
    await page.click('#nav button[data-page="settings"]');
    await page.selectOption("#setting-layoutCuts", "free");
    await stages.waitFor({ state: "detached" });
    await closeClean(page);
  });

  test("each diagram numbers its cuts as its list does; printed once per distinct sheet", async () => {
    const page = await open(kitchen({ layoutCuts: "guillotine", layoutStages: 3 }));
    await page.locator("#page-actions button", { hasText: "Build CNC Files" }).click();
    await page.locator("#page-package.current").waitFor();
    const doc = await stored(page);
    const sheets = expectedSawSheets(doc);
    const twice = sheets.find((sheet) => sheet.repeats === 2);
    assert.ok(twice, "the panels fill two identical sheets");
    assert.equal(await page.locator("#package-previews .dxf-preview").count(), sheets.length);
    for (const sheet of sheets) {
      const card = page.locator(`.dxf-preview[data-file="${sheet.fileName}"]`);
      const drawn = await card.locator(".sheet-cut-number").allTextContents();
      assert.deepEqual(drawn, sheet.drawn, sheet.fileName);
      assert.deepEqual(await shownCutLines(card.locator(".cut-list")), sheet.lines, sheet.fileName);
    }
    // The list stands beside its diagram.
    const card = page.locator(`.dxf-preview[data-file="${twice.fileName}"]`);
    const frame = await card.locator(".dxf-preview-frame").boundingBox();
    const list = await card.locator(".cut-list").boundingBox();
    assert.ok(list.x >= frame.x + frame.width - 1, JSON.stringify({ frame, list }));
    assert.match(await card.locator(".dxf-preview-facts").textContent(), /× 2/);
    mkdirSync(outputFolder, { recursive: true });
    await card.scrollIntoViewIfNeeded();
    await card.screenshot({ path: join(outputFolder, "cutting-list-browser.png") });

    // The cutting list is among the package's files, saved with the report.
    assert.ok(doc.generated.cuttingList.startsWith("\uFEFFFile,Material,Sheets,"));
    assert.ok(
      (await page.locator("#generated-files").textContent()).includes(
        "Sample Cabinet Shop - Smith Kitchen - Cutting List.csv",
      ),
    );

    await page.click("#print-diagrams");
    const pages = page.locator(".diagram-page");
    await pages.first().waitFor();
    assert.equal(await pages.count(), sheets.length);
    for (const sheet of sheets) {
      const printed = page.locator(`.diagram-page[data-sheet="${sheet.fileName}"]`);
      assert.deepEqual(await printed.locator(".sheet-cut-number").allTextContents(), sheet.drawn);
      assert.deepEqual(await shownCutLines(printed.locator(".cut-list")), sheet.lines);
    }
    const folder = mkdtempSync(join(tmpdir(), "kerfwise-cut-pdf-"));
    try {
      const pdf = join(folder, "diagrams.pdf");
      await printToPdf(page, pdf);
      assert.equal(pdfPageSizes(pdf).length, sheets.length);
      const text = pdfText(pdf);
      const pagesText = text.split("\f");
      const index = sheets.indexOf(twice);
      assert.match(pagesText[index], /× 2 \(sheets 1, 2\)/);
      for (const [i, sheet] of sheets.entries()) {
        // Every cut's number and fence stand on its sheet's page.
        for (const [, number, fence] of sheet.lines) {
          assert.ok(pagesText[i].includes(number), `${sheet.fileName}: ${number}`);
          assert.ok(pagesText[i].includes(fence), `${sheet.fileName}: ${fence}`);
        }
      }
    } finally {
      rmSync(folder, { recursive: true, force: true });
    }
    await closeClean(page);
  });
});
