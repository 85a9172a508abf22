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

async function open(doc) {
  const page = await newPage(session.browser, { width: 1280, height: 820 });
  await installLayoutBridge(page);
  await seedStoredDocument(page, doc);
  await page.goto(session.server.url);
  await page.locator("#page-settings .settings-tab").first().waitFor({ state: "attached" });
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
});
