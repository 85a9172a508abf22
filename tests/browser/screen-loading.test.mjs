// The page starts with the home screen's modules only and loads the others when a button
// leading to them is pointed at, focused or used: a screen visited before its module has
// arrived is shown once drawn, an action clicked then still runs, a remembered screen is
// complete at the load event, and a module that cannot be fetched is reported while the
// screen before stays.
import { describe, test } from "node:test";
import assert from "node:assert/strict";
import {
  closeClean,
  gridCell,
  newPage,
  pageRoot,
  seedStoredDocument,
  seededDocument,
  useBrowserSession,
} from "./support.mjs";
import { startModules } from "../support/start-modules.mjs";
import { restoreDocument } from "../../src/engine/job/persistence.js";
import { generatePackage } from "../../src/engine/package.js";

const session = useBrowserSession();

// Every module outside the start's arrives `delayMs` late (or not at all with `abort`).
async function delayLaterModules(page, { delayMs = 0, abort = () => false } = {}) {
  const atStart = startModules(pageRoot);
  await page.context().route(/\.js$/, async (route) => {
    const path = new URL(route.request().url()).pathname.slice(1);
    if (atStart.has(path)) return route.continue();
    if (abort(path)) return route.abort();
    await new Promise((done) => setTimeout(done, delayMs));
    return route.continue();
  });
}

// Opens `doc` with the later modules delayed; the routes are set before the first request.
async function openDelayed(doc, routing) {
  const page = await newPage(session.browser);
  await seedStoredDocument(page, doc);
  await delayLaterModules(page, routing);
  await page.goto(session.server.url);
  return page;
}

const job = { customer: "Acme", name: "Kitchen", material: "MDF", sheet: "49 x 97", user: "" };
const firstRow = {
  ...seededDocument().rows[0],
  part: "Door A",
  type: "Door",
  qty: "2",
  width: "12",
  length: "30",
};
// The job with the package the page builds of it, made here with the page's own modules.
function storedJob(overrides = {}) {
  const doc = seededDocument({ job, rows: [firstRow, ...seededDocument().rows.slice(1)] });
  const built = restoreDocument(structuredClone(doc));
  generatePackage(built);
  return { ...doc, generated: built.generated, ...overrides };
}

// What a screen holds at the moment it is first shown, read in the same task that shows it.
function shownWith(page, id, read) {
  return page.evaluate(
    ([screen, reader]) =>
      new Promise((done) => {
        const section = document.getElementById(`page-${screen}`);
        const take = () => done(new Function(`return (${reader})()`)());
        if (section.classList.contains("current")) take();
        else new MutationObserver(take).observe(section, { attributeFilter: ["class"] });
      }),
    [id, read.toString()],
  );
}

// Each screen as a first visit finds it: the nav button, and what must already be drawn.
const screens = [
  ["job", () => document.getElementById("job-customer").value, "Acme"],
  [
    "production",
    () => document.querySelector('#sheet-body .cell[data-row="0"][data-col="0"]').value,
    "Door A",
  ],
  ["package", () => document.getElementById("package-state").dataset.state, "current"],
  ["parts", () => document.documentElement.classList.contains("always-scroll"), true],
  ["settings", () => document.querySelectorAll("#page-settings [data-tab]").length > 0, true],
  ["help", () => document.getElementById("page-title").textContent, "Ask Kerfwise"],
];

describe("screens loaded after the start", () => {
  test("a first visit before its module has arrived shows the screen fully drawn", async () => {
    for (const [id, read, expected] of screens) {
      const page = await openDelayed(storedJob(), { delayMs: 400 });
      assert.equal(
        await page.evaluate(() => document.querySelector(".page.current")?.id),
        "page-home",
      );
      const shown = shownWith(page, id, read);
      await page.click(`#nav button[data-page="${id}"]`);
      assert.equal(await shown, expected, id);
      assert.equal(await page.textContent("#nav button.current"), await page.textContent("h1"));
      await closeClean(page);
    }
  });

  test("a screen's modules are fetched when its button is pointed at or focused, not before", async () => {
    const page = await newPage(session.browser);
    await seedStoredDocument(page, storedJob());
    const fetched = [];
    page.on("request", (request) => fetched.push(new URL(request.url()).pathname.slice(1)));
    await page.goto(session.server.url);
    await page.waitForTimeout(300);
    const atStart = startModules(pageRoot);
    const later = () => fetched.filter((path) => path.endsWith(".js") && !atStart.has(path));
    assert.deepEqual(later(), []);

    const arrived = (module) =>
      page.waitForResponse((response) => response.url().endsWith(`/app/${module}`));
    const grid = arrived("grid/grid.js");
    await page.hover('#nav button[data-page="production"]');
    await grid;
    assert.ok(!later().includes("app/parts/view.js"));

    const parts = arrived("parts/view.js");
    await page.focus('#nav button[data-page="parts"]');
    await parts;
    await closeClean(page);
  });

  test("a remembered screen is complete when the page has loaded", async () => {
    for (const [id, read, expected] of screens) {
      const page = await openDelayed(storedJob({ activePage: id }), { delayMs: 300 });
      // No waiting: the load event itself must come after the screen was drawn and shown.
      const state = await page.evaluate(
        (reader) => ({
          current: document.querySelector(".page.current")?.id,
          read: new Function(`return (${reader})()`)(),
        }),
        read.toString(),
      );
      assert.deepEqual(state, { current: `page-${id}`, read: expected }, id);
      await closeClean(page);
    }
  });

  test("actions clicked before their modules have arrived still run", async () => {
    const page = await openDelayed(storedJob(), { delayMs: 600 });
    await page.click('[data-quick="sample"]');
    await page.locator("#page-production.current").waitFor();
    assert.notEqual(await gridCell(page, 0, "part").inputValue(), "Door A");

    const download = page.waitForEvent("download");
    await page.keyboard.press("Control+s");
    assert.match((await download).suggestedFilename(), /\.json$/);

    await page.keyboard.press("Control+z");
    await page.locator("#page-production.current").waitFor();
    assert.equal(await gridCell(page, 0, "part").inputValue(), "Door A");
    await closeClean(page);
  });

  test("the first-run setup dialog is offered while its module is still on its way", async () => {
    const page = await openDelayed(storedJob({ settings: { setupComplete: false } }), {
      delayMs: 500,
    });
    await page.locator("#setup-overlay:not([hidden])").waitFor();
    assert.ok((await page.locator("#setup-material option").count()) > 0);
    await page.click("#setup-skip");
    assert.equal(await page.locator("#setup-overlay").isHidden(), true);
    await closeClean(page);
  });

  test("a module that cannot be fetched is reported and the screen before stays", async () => {
    const page = await openDelayed(storedJob(), { abort: (path) => path.startsWith("app/parts/") });
    await page.click('#nav button[data-page="help"]');
    await page.locator("#page-help.current").waitFor();
    await page.click('#nav button[data-page="parts"]');
    await page.locator("#toast.show", { hasText: "could not be loaded" }).waitFor();
    assert.equal(
      await page.evaluate(() => document.querySelector(".page.current").id),
      "page-help",
    );
    assert.ok(page.problems.length > 0);
    await page.context().close();
  });
});
