// With sheet layouts on, the production and home screens count the sheets the engine laid the
// cut list out on, per material and in total, laid out in the background after edits; the
// build reuses those layouts, a reload shows the counts without asking again, and the counts
// are marked as an estimate only while a layout is pending or cannot be made.
import { describe, test } from "node:test";
import assert from "node:assert/strict";
import { fakeLayOutSheets } from "../support/fake-sheet-engine.mjs";
import { sampleJobWithLayouts } from "../support/fixtures.mjs";
import {
  closeClean,
  gridCell,
  newPage,
  seedStoredDocument,
  useBrowserSession,
} from "./support.mjs";

const session = useBrowserSession();

// The window's bridge with the stand-in engine; each layout answers after `delayMs`.
async function open(doc, { bridge = true, delayMs = 200 } = {}) {
  const page = await newPage(session.browser, { width: 1280, height: 820 });
  if (bridge) {
    await page.addInitScript({
      content: `globalThis.__layOut = ${fakeLayOutSheets.toString()};
        globalThis.__layouts = [];
        globalThis.kerfwiseBridge = {
          invoke(name, args) {
            if (name !== "lay_out_sheets") return Promise.resolve(null);
            globalThis.__layouts.push(args.pieces.length);
            const answer = globalThis.__layOut(args);
            return new Promise((done) => setTimeout(() => done(answer), ${delayMs}));
          },
        };`,
    });
  }
  await seedStoredDocument(page, doc);
  await page.goto(session.server.url);
  return page;
}

const layoutCalls = (page) => page.evaluate(() => globalThis.__layouts.length);

async function figures(page) {
  return page.evaluate(() => {
    const text = (id) => document.getElementById(id).textContent;
    return {
      label: text("stat-sheets-label"),
      total: text("stat-sheets"),
      note: document.getElementById("stat-sheets-note").hidden ? null : text("stat-sheets-note"),
      materials: document.getElementById("sheet-counts").hidden
        ? null
        : text("sheet-counts-materials"),
      home: document.getElementById("home-sheets-line").hidden
        ? null
        : [text("home-sheets-label"), text("home-sheets"), text("home-sheet-materials")],
    };
  });
}

const laidOut = (total, materials) => ({
  label: "Sheets",
  total: String(total),
  note: "laid out",
  materials,
  home: ["Sheets", String(total), materials],
});

async function countsShow(page, total) {
  await page.waitForFunction(
    (wanted) =>
      document.getElementById("stat-sheets-label").textContent === "Sheets" &&
      document.getElementById("stat-sheets").textContent === wanted,
    String(total),
  );
}

describe("laid-out sheet counts", () => {
  test("counted in the background, reused by the build, kept over a reload", async () => {
    const page = await open(sampleJobWithLayouts(), { delayMs: 300 });
    // At first the area estimate, marked as one while the layouts are on their way.
    assert.deepEqual(await figures(page), {
      label: "Sheets Est.",
      total: "4",
      note: "estimate · laying out…",
      materials: "White Melamine 2 (estimate) · Maple Plywood 1 (estimate) · MDF 1 (estimate)",
      home: [
        "Sheets Est.",
        "4 (estimate)",
        "White Melamine 2 (estimate) · Maple Plywood 1 (estimate) · MDF 1 (estimate)",
      ],
    });
    await countsShow(page, 5);
    const all = "White Melamine 3 · Maple Plywood 1 · MDF 1";
    assert.deepEqual(await figures(page), laidOut(5, all));
    assert.equal(await layoutCalls(page), 3);

    // The build lays out nothing again, and its report counts what the screens counted.
    await page.locator("#page-actions button", { hasText: "Build CNC Files" }).click();
    await page.locator("#page-package.current").waitFor();
    assert.equal(await layoutCalls(page), 3);
    const report = await page.evaluate(
      () => JSON.parse(localStorage.getItem("kerfwise-v07")).generated.report,
    );
    assert.match(report, /\nWhite Melamine: 10 pieces, 3 sheet\(s\) laid out, /);
    assert.match(report, /\nMaple Plywood: 2 pieces, 1 sheet\(s\) laid out, /);

    // An edit lays out again only the material it changed; meanwhile the last count stands,
    // marked as an estimate.
    await page.click('#nav button[data-page="production"]');
    const doors = await page.evaluate(() =>
      JSON.parse(localStorage.getItem("kerfwise-v07")).rows.findIndex(
        (row) => row.material === "White Melamine",
      ),
    );
    await gridCell(page, doors, "qty").fill("40");
    await page.waitForFunction(
      () => document.getElementById("stat-sheets-note").textContent !== "laid out",
    );
    assert.equal(await page.textContent("#stat-sheets-note"), "estimate · laying out…");
    assert.equal(await page.textContent("#stat-sheets-label"), "Sheets Est.");
    assert.equal(await page.textContent("#stat-sheets"), "5");
    await page.waitForFunction(
      () => document.getElementById("stat-sheets-note").textContent === "laid out",
    );
    const after = await figures(page);
    assert.notEqual(after.total, "5");
    assert.match(after.materials, /^White Melamine \d+ · Maple Plywood 1 · MDF 1$/);
    assert.equal(await layoutCalls(page), 4);

    // A reload shows the counts at once, asking the engine nothing.
    await page.reload();
    await page.locator("#page-production.current").waitFor();
    assert.deepEqual(await figures(page), after);
    assert.equal(await layoutCalls(page), 0);
    await closeClean(page);
  });

  test("an estimate, marked as one, where the layouts cannot be made", async () => {
    const noBridge = await open(sampleJobWithLayouts(), { bridge: false });
    assert.deepEqual(await figures(noBridge), {
      label: "Sheets Est.",
      total: "4",
      note: "estimate · sheet layouts need the desktop program",
      materials: "White Melamine 2 (estimate) · Maple Plywood 1 (estimate) · MDF 1 (estimate)",
      home: [
        "Sheets Est.",
        "4 (estimate)",
        "White Melamine 2 (estimate) · Maple Plywood 1 (estimate) · MDF 1 (estimate)",
      ],
    });
    await closeClean(noBridge);

    const tooLarge = sampleJobWithLayouts();
    Object.assign(tooLarge.rows[0], { width: "30", length: "96.8" });
    const refused = await open(tooLarge);
    assert.equal(
      await refused.textContent("#stat-sheets-note"),
      "estimate · Build CNC Files lists what does not fit",
    );
    assert.equal(await refused.textContent("#stat-sheets-label"), "Sheets Est.");
    assert.equal(await layoutCalls(refused), 0);
    await closeClean(refused);

    // Sheet layouts off: the estimate as it always was, nothing added.
    const off = await open(sampleJobWithLayouts({ sheetLayouts: false }));
    assert.deepEqual(await figures(off), {
      label: "Sheets Est.",
      total: "4",
      note: null,
      materials: null,
      home: null,
    });
    assert.equal(await layoutCalls(off), 0);
    await closeClean(off);
  });
});
