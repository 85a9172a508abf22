// The settings fields that hold lengths and sheet sizes, typed as a user would: each reads its
// text as the grid reads a size, says how it read it, and refuses what it cannot read while
// the setting keeps its value; the sheet-layout request reads the same value.
import { describe, test } from "node:test";
import assert from "node:assert/strict";
import { fakeLayOutSheets } from "../support/fake-sheet-engine.mjs";
import { freshDocument } from "../../src/engine/job/defaults.js";
import { loadSampleJob } from "../../src/engine/job/sample-job.js";
import { fixedClock } from "../support/fixtures.mjs";
import { closeClean, newPage, seedStoredDocument, useBrowserSession } from "./support.mjs";

const session = useBrowserSession();

function sampleJob(settings = {}) {
  const doc = freshDocument(fixedClock());
  loadSampleJob(doc, fixedClock());
  Object.assign(doc.settings, { setupComplete: true, sheetLayouts: true, ...settings });
  doc.activePage = "settings";
  return doc;
}

// The window's bridge with the stand-in layout engine; every layout request is recorded.
async function installLayoutBridge(page) {
  await page.addInitScript({
    content: `globalThis.__layOut = ${fakeLayOutSheets.toString()};
      globalThis.__layoutRequests = [];
      globalThis.kerfwiseBridge = {
        invoke(name, args) {
          if (name !== "lay_out_sheets") return Promise.resolve(null);
          globalThis.__layoutRequests.push(JSON.parse(JSON.stringify(args)));
          return Promise.resolve(globalThis.__layOut(args));
        },
      };`,
  });
}

async function open(doc, ready = "#page-settings .settings-tab") {
  const page = await newPage(session.browser, { width: 1280, height: 820 });
  await installLayoutBridge(page);
  await seedStoredDocument(page, doc);
  await page.goto(session.server.url);
  await page.locator(ready).first().waitFor({ state: "attached" });
  return page;
}

const stored = (page) => page.evaluate(() => JSON.parse(localStorage.getItem("kerfwise-v07")));
const tab = (page, label) =>
  page.locator("#page-settings .settings-tab", { hasText: label }).click();
const note = (page, id) => page.locator(`#${id}-reading`);

describe("length fields", () => {
  test("trim 1/2 is read as 0.5, says so, and the layout request uses 0.5", async () => {
    const page = await open(sampleJob());
    await tab(page, "DXF Output");
    const trim = page.locator("#setting-layoutMargin");
    assert.equal(await note(page, "setting-layoutMargin").textContent(), "Read as 0.5 in.");
    await trim.fill("1/4");
    await trim.fill("1/2");
    assert.equal(await note(page, "setting-layoutMargin").textContent(), "Read as 0.5 in.");
    assert.equal((await stored(page)).settings.layoutMargin, "1/2");
    await page.click('#nav button[data-page="production"]');
    await page.locator("#page-actions button", { hasText: "Build CNC Files" }).click();
    await page.locator("#page-package.current").waitFor();
    const requests = await page.evaluate(() => globalThis.__layoutRequests);
    assert.ok(requests.length > 0);
    assert.deepEqual([...new Set(requests.map((request) => request.margin))], [0.5]);
    await closeClean(page);
  });

  test("a length that cannot be read is refused with a message and the setting keeps its value", async () => {
    const page = await open(sampleJob({ layoutSpacing: "1/8" }));
    await tab(page, "DXF Output");
    const spacing = page.locator("#setting-layoutSpacing");
    await spacing.fill("abc");
    const refusal = note(page, "setting-layoutSpacing");
    assert.equal(
      await refusal.textContent(),
      '"abc" cannot be read as a length in inches. Still 0.125 in.',
    );
    assert.equal(await refusal.getAttribute("class"), "field-reading refused");
    assert.equal(await spacing.getAttribute("aria-invalid"), "");
    assert.equal((await stored(page)).settings.layoutSpacing, "1/8");
    // Another change redraws the panel from the settings: the kept value shows again.
    await page.locator('[data-toggle="includeDxfText"]').click();
    assert.equal(await spacing.inputValue(), "1/8");
    assert.equal(await refusal.textContent(), "Read as 0.125 in.");
    await closeClean(page);
  });

  test("sheet sizes: the default sheet reads fractions and refuses other text; a material's Save refuses an unread size", async () => {
    const page = await open(sampleJob());
    const sheet = page.locator("#setting-defaultSheet");
    await sheet.fill("48 1/32 x 96 1/16");
    assert.equal(
      await note(page, "setting-defaultSheet").textContent(),
      "Read as 48.03125 x 96.0625 in.",
    );
    await sheet.fill("full sheet");
    assert.match(
      await note(page, "setting-defaultSheet").textContent(),
      /^"full sheet" cannot be read as a sheet size in inches/,
    );
    assert.equal((await stored(page)).settings.defaultSheet, "48 1/32 x 96 1/16");

    await tab(page, "Materials");
    await page.fill("#material-name", "White Melamine 2");
    await page.fill("#material-width", "48 1/32");
    assert.equal(await note(page, "material-width").textContent(), "Read as 48.03125 in.");
    await page.fill("#material-length", "96x");
    await page.click('[data-action="save-material"]');
    await page
      .locator("#toast", {
        hasText:
          'Sheet Length: "96x" cannot be read as a sheet size in inches. The material was not changed.',
      })
      .waitFor();
    assert.deepEqual((await stored(page)).settings.materials[0], {
      name: "White Melamine",
      width: 49,
      length: 97,
    });
    await page.fill("#material-length", "96 1/16");
    await page.click('[data-action="save-material"]');
    await page.locator("#toast", { hasText: "Material updated." }).waitFor();
    assert.deepEqual((await stored(page)).settings.materials[0], {
      name: "White Melamine 2",
      width: "48 1/32",
      length: "96 1/16",
    });
    await closeClean(page);
  });

  test("the job screen's sheet size says how it is read; Start Building refuses one it cannot read", async () => {
    const doc = sampleJob();
    doc.activePage = "job";
    const page = await open(doc, "#page-job.current");
    const sheet = page.locator("#job-sheet");
    assert.equal(await note(page, "job-sheet").textContent(), "Read as 49 x 97 in.");
    await sheet.fill("4 x eight");
    await page.locator("#page-actions button", { hasText: "Start Building" }).click();
    await page.locator("#toast", { hasText: "The job's sheet size was not changed." }).waitFor();
    assert.equal((await stored(page)).job.sheet, "49 x 97");
    assert.equal(await sheet.inputValue(), "4 x eight");
    await closeClean(page);
  });

  test("first-run setup keeps its dialog open over a sheet size it cannot read", async () => {
    const doc = sampleJob({ setupComplete: false });
    doc.activePage = "home";
    const page = await open(doc, "#setup-overlay:not([hidden])");
    await page.fill("#setup-sheet", "48 1/2 x 96");
    assert.equal(await note(page, "setup-sheet").textContent(), "Read as 48.5 x 96 in.");
    await page.fill("#setup-sheet", "full");
    await page.click("#setup-save");
    await page.locator("#toast", { hasText: '"full" cannot be read as a sheet size' }).waitFor();
    assert.equal(await page.locator("#setup-overlay").isVisible(), true);
    assert.equal((await stored(page)).settings.setupComplete, false);
    await page.fill("#setup-sheet", "48 1/2 x 96");
    await page.click("#setup-save");
    await page.locator("#setup-overlay").waitFor({ state: "hidden" });
    assert.equal((await stored(page)).settings.defaultSheet, "48 1/2 x 96");
    await closeClean(page);
  });
});
