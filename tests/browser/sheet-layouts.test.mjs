// Packages laid out on sheets in the page: the layouts asked of the window's engine while the
// page stays usable, the cutting diagrams drawn from them, a late answer shown as stale, the
// refusals, and the rows form where the desktop program is not at hand.
import { describe, test } from "node:test";
import assert from "node:assert/strict";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { pdfPageSizes, printToPdf } from "../support/printed-sheets.mjs";
import { fakeLayOutSheets } from "../support/fake-sheet-engine.mjs";
import { NEEDS_DESKTOP_NOTICE } from "../../src/engine/layout/sheet-layout.js";
import { sampleJobWithLayouts } from "../support/fixtures.mjs";
import {
  closeClean,
  newPage,
  screenshot,
  seedStoredDocument,
  useBrowserSession,
} from "./support.mjs";

const session = useBrowserSession();

// The window's bridge with the stand-in engine, answering after `delayMs` (a test may change
// `__layoutDelayMs` later); `__layoutsAnswered` counts the layouts it has answered.
async function installLayoutBridge(page, delayMs = 0) {
  await page.addInitScript({
    content: `globalThis.__layOut = ${fakeLayOutSheets.toString()};
      globalThis.__bridgeCalls = [];
      globalThis.__layoutDelayMs = ${delayMs};
      globalThis.__layoutsAnswered = 0;
      globalThis.kerfwiseBridge = {
        invoke(name, args) {
          if (name !== "save_job_snapshot" && name !== "read_job_snapshot") {
            globalThis.__bridgeCalls.push({ name, args: JSON.parse(JSON.stringify(args)) });
          }
          // The output folder tree as the window answers it.
          const under = (category, ...names) =>
            [args.baseFolder, args.customer, args.job, category, ...names].join("/");
          if (name === "save_output_file") {
            return Promise.resolve(under(args.category, args.fileName));
          }
          if (name === "set_aside_output_files") {
            const setAside = args.files.map((file) => ({
              fileName: file.fileName,
              path: under(file.category, "Earlier builds", args.build, file.fileName),
            }));
            return Promise.resolve({ setAside, failed: [] });
          }
          if (name !== "lay_out_sheets") return Promise.resolve(null);
          const answer = globalThis.__layOut(args);
          return new Promise((done) =>
            setTimeout(() => {
              globalThis.__layoutsAnswered += 1;
              done(answer);
            }, globalThis.__layoutDelayMs),
          );
        },
      };`,
  });
}

async function open(doc, { bridge = true, delayMs = 0 } = {}) {
  const page = await newPage(session.browser, { width: 1280, height: 820 });
  if (bridge) await installLayoutBridge(page, delayMs);
  await seedStoredDocument(page, doc);
  await page.goto(session.server.url);
  return page;
}

const action = (page, label) => page.locator("#page-actions button", { hasText: label });
const stored = (page) => page.evaluate(() => JSON.parse(localStorage.getItem("kerfwise-v07")));

// The notice area holds one notice at a time; the last one given is the one to read.
const lastNotice = (page) => page.textContent("#toast");

async function buildAndWait(page) {
  await action(page, "Build CNC Files").click();
  await page.locator("#page-package.current").waitFor();
}

describe("sheet layouts in the page", () => {
  test("laid out while the page stays usable: one DXF per sheet, diagrams, report, labels", async () => {
    const page = await open(sampleJobWithLayouts(), { delayMs: 400 });
    await action(page, "Build CNC Files").click();
    await page.locator("#toast", { hasText: "Laying out sheets…" }).waitFor();
    // Still on the cut list, and it still answers while the layout runs.
    await page.click('#nav button[data-page="job"]');
    await page.locator("#page-job.current").waitFor();
    await page.locator("#page-package.current").waitFor();
    assert.equal(await page.locator("#layout-progress").isHidden(), true);

    const doc = await stored(page);
    const names = Object.keys(doc.generated.dxf);
    const prefix = "Sample Cabinet Shop - Smith Kitchen";
    assert.deepEqual(names, [
      `${prefix} - White Melamine - Sheet 1 of 3.dxf`,
      `${prefix} - White Melamine - Sheet 2 of 3.dxf`,
      `${prefix} - White Melamine - Sheet 3 of 3.dxf`,
      `${prefix} - Maple Plywood - Sheet 1 of 1.dxf`,
      `${prefix} - MDF - Sheet 1 of 1.dxf`,
    ]);
    const calls = (await page.evaluate(() => globalThis.__bridgeCalls)).filter(
      (call) => call.name === "lay_out_sheets",
    );
    assert.deepEqual(
      calls.map((call) => [call.args.sheets, call.args.spacing, call.args.margin, call.args.cuts]),
      Array(3).fill([[{ width: 49, length: 97 }], 0.25, 0.5, "free"]),
    );
    assert.match(
      doc.generated.report,
      /\nWhite Melamine: 10 pieces, 3 sheet\(s\) laid out, \d+% used\n/,
    );
    assert.match(
      doc.generated.labels,
      /\nLabel face side\nWhite Melamine · Sheet \d of 3\n-{23}\n/,
    );

    // A diagram per sheet, its caption from the layout; a click on a piece finds its row.
    const cards = page.locator("#package-previews .dxf-preview");
    assert.equal(await cards.count(), names.length);
    assert.equal(await page.textContent("#package-previews-heading"), "Cutting Diagrams");
    const mdf = page.locator(`.dxf-preview[data-file="${names[4]}"]`);
    assert.match(
      await mdf.locator(".sheet-caption").textContent(),
      /^MDF · Sheet 1 of 1 · \d+% used$/,
    );
    assert.equal(await mdf.locator(".sheet-waste").count(), 1);
    assert.equal(await mdf.locator(".dxf-piece").count(), 3);
    // A door's label reads at the diagram's scale and leads with its part number.
    const doors = page.locator(`.dxf-preview[data-file="${names[0]}"] .dxf-text`);
    assert.equal(await doors.filter({ hasText: /^1-1 Upper Door$/ }).count(), 1);
    const rowOf = (part) => doc.rows.findIndex((row) => row.part === part);
    await mdf.locator('.dxf-piece[data-piece="0"] .dxf-hit').click();
    await page.locator("#page-production.current").waitFor();
    const focused = await page.evaluate(() => Number(document.activeElement.dataset.row));
    assert.equal(focused, rowOf("Toe Kick"));
    await closeClean(page);
  });

  test("a label too small to read shows its part number, its text listed beside the sheet", async () => {
    const doc = sampleJobWithLayouts();
    doc.settings.materials.find((material) => material.name === "MDF").grain = true;
    const page = await open(doc);
    await buildAndWait(page);
    const mdf = page.locator('.dxf-preview[data-file$=" - MDF - Sheet 1 of 1.dxf"]');
    await mdf.waitFor();
    // The toe kicks' three lines would stand under 7 px high: each shows its part number.
    const texts = await mdf.locator(".dxf-text").allTextContents();
    assert.deepEqual(texts, ["4-1", "4-2", "4-3"]);
    const listed = await mdf.locator(".small-labels li").allTextContents();
    assert.deepEqual(listed, [
      "4-1 Toe Kick · 4.5 x 96 · Paint grade",
      "4-2 Toe Kick · 4.5 x 96 · Paint grade",
      "4-3 Toe Kick · 4.5 x 96 · Paint grade",
    ]);
    // Beside the sheet, not under it; the numbers drawn large enough to read.
    const frame = await mdf.locator(".dxf-preview-frame").boundingBox();
    const list = await mdf.locator(".small-labels").boundingBox();
    assert.ok(list.x >= frame.x + frame.width && list.y < frame.y + frame.height / 2);
    const drawn = await mdf.locator(".dxf-text").first().boundingBox();
    assert.ok(drawn.height >= 7, JSON.stringify(drawn));
    // MDF has grain here: each piece carries the mark, and the caption says which way.
    assert.equal(await mdf.locator(".grain-mark").count(), 3);
    assert.match(
      await mdf.locator(".dxf-preview-facts").textContent(),
      /grain along the sheet's length/,
    );
    const melamine = page.locator(
      '.dxf-preview[data-file$=" - White Melamine - Sheet 1 of 3.dxf"]',
    );
    assert.equal(await melamine.locator(".grain-mark").count(), 0);
    await mdf.scrollIntoViewIfNeeded();
    await screenshot(page, "diagram-small-labels");

    // The printed page lists them beside its sheet too.
    await page.click("#print-diagrams");
    const printed = page.locator('.diagram-page[data-sheet$=" - MDF - Sheet 1 of 1.dxf"]');
    await printed.waitFor();
    assert.deepEqual(await printed.locator(".small-labels li strong").allTextContents(), [
      "4-1",
      "4-2",
      "4-3",
    ]);
    const picture = await printed.locator(".diagram-page-picture").boundingBox();
    const side = await printed.locator(".small-labels").boundingBox();
    assert.ok(side.x >= picture.x + picture.width, JSON.stringify([picture, side]));
    await printed.scrollIntoViewIfNeeded();
    await screenshot(page, "diagram-page-small-labels");
    await closeClean(page);
  });

  test("identical sheets are drawn once with how many they stand for", async () => {
    const doc = sampleJobWithLayouts();
    doc.rows.forEach((row) => Object.assign(row, { part: "", qty: "", width: "", length: "" }));
    Object.assign(doc.rows[0], { part: "Panel", qty: "4", width: "40", length: "90" });
    const page = await open(doc);
    await buildAndWait(page);
    await page.locator("#package-previews .dxf-preview").first().waitFor();
    assert.equal(await page.locator("#package-previews .dxf-preview").count(), 1);
    assert.equal(await page.textContent(".sheet-repeats"), "× 4");
    assert.match(
      await page.textContent(".sheet-caption"),
      /^White Melamine · Sheet 1 of 4 · 76% used$/,
    );
    await closeClean(page);
  });

  test("an answer that arrives after the cut list changed is shown as stale", async () => {
    const page = await open(sampleJobWithLayouts(), { delayMs: 1500 });
    await action(page, "Build CNC Files").click();
    await page.locator("#toast", { hasText: "Laying out sheets…" }).waitFor();
    await page.locator('#sheet-body .cell[data-row="0"][data-col="3"]').fill("5");
    await page.locator("#page-package.current").waitFor();
    await page.locator('#package-state[data-state="stale"]').waitFor();
    assert.match(await page.textContent("#package-state-text"), /^The cut list changed since/);
    const doc = await stored(page);
    // The package is the one of the cut list as it was: four upper doors.
    assert.match(doc.generated.report, /Total Pieces: 15\n/);
    await closeClean(page);
  });

  test("a long layout shows its progress with Cancel; a cancelled one leaves the package as it was", async () => {
    const page = await open(sampleJobWithLayouts());
    await buildAndWait(page);
    const before = (await stored(page)).generated;
    const layoutCalls = async () =>
      (await page.evaluate(() => globalThis.__bridgeCalls)).filter(
        (call) => call.name === "lay_out_sheets",
      ).length;
    const callsBefore = await layoutCalls();

    await page.evaluate(() => {
      globalThis.__layoutDelayMs = 3000;
    });
    await page.click('#nav button[data-page="production"]');
    await page.locator('#sheet-body .cell[data-row="0"][data-col="3"]').fill("5");
    await action(page, "Build CNC Files").click();
    const progress = page.locator("#layout-progress:not([hidden])");
    await progress.waitFor();
    assert.equal(
      await progress.locator("#layout-progress-text").textContent(),
      "Laying out sheets…",
    );
    // The page still answers while the layout runs.
    await page.click('#nav button[data-page="job"]');
    await page.locator("#page-job.current").waitFor();
    await progress.locator("button", { hasText: "Cancel" }).click();
    assert.equal(await page.locator("#layout-progress").isHidden(), true);
    assert.equal(await lastNotice(page), "Sheet layout cancelled. The package is as it was.");

    // The answer still on its way is dropped, and no further layout is asked for.
    await page.waitForFunction(() => globalThis.__layoutsAnswered === 4);
    await page.evaluate(() => new Promise((done) => setTimeout(done, 200)));
    assert.equal(await layoutCalls(), callsBefore + 1);
    assert.equal(await page.locator("#page-job.current").count(), 1);
    assert.deepEqual((await stored(page)).generated, before);
    assert.equal(await lastNotice(page), "Sheet layout cancelled. The package is as it was.");
    await closeClean(page);
  });

  test("bad input refuses the build with one notice and asks the engine nothing", async () => {
    const cases = [
      // rows changed, material sheet, expected notice
      [
        { part: "Gable", width: "30", length: "100" },
        null,
        "Row 1 (Gable 30 x 100) does not fit on a White Melamine sheet: the usable size is 48 x 96 after the 0.5 trim. No package was made.",
      ],
      [
        {},
        { width: "wide", length: "97" },
        "The sheet size of White Melamine cannot be read (wide x 97); set its width and length in Settings. No package was made.",
      ],
    ];
    for (const [cells, sheet, notice] of cases) {
      const doc = sampleJobWithLayouts();
      Object.assign(doc.rows[0], cells);
      if (sheet) Object.assign(doc.settings.materials[0], sheet);
      const page = await open(doc);
      const before = (await stored(page)).generated;
      await action(page, "Build CNC Files").click();
      // A doubtful row asks first; building anyway meets the refusal.
      const anyway = page.locator("#build-panel-anyway");
      const refused = page.locator("#toast", { hasText: notice });
      await Promise.race([anyway.waitFor(), refused.waitFor()]);
      if (await anyway.isVisible()) await anyway.click();
      await page.locator("#toast", { hasText: notice }).waitFor();
      assert.equal(await lastNotice(page), notice);
      assert.deepEqual((await stored(page)).generated, before);
      assert.deepEqual(await page.evaluate(() => globalThis.__bridgeCalls), []);
      await closeClean(page);
    }
  });

  test("without the desktop program the build makes rows and says why", async () => {
    const page = await open(sampleJobWithLayouts(), { bridge: false });
    await buildAndWait(page);
    assert.equal(await lastNotice(page), NEEDS_DESKTOP_NOTICE);
    const doc = await stored(page);
    assert.deepEqual(Object.keys(doc.generated.dxf), [
      "Sample Cabinet Shop - Smith Kitchen - White Melamine.dxf",
      "Sample Cabinet Shop - Smith Kitchen - Maple Plywood.dxf",
      "Sample Cabinet Shop - Smith Kitchen - MDF.dxf",
    ]);
    assert.match(doc.generated.report, /White Melamine: 10 pieces, estimated 2 sheet\(s\)/);
    assert.equal(await page.getAttribute("#package-state", "data-state"), "current");
    assert.equal(await page.textContent("#package-previews-heading"), "DXF Previews");
    await closeClean(page);
  });

  test("Print Cutting Diagrams prints one page per sheet; labels name their sheet", async () => {
    const folder = mkdtempSync(join(tmpdir(), "kerfwise-diagrams-"));
    try {
      const page = await open(sampleJobWithLayouts());
      await buildAndWait(page);
      await page.click("#print-diagrams");
      await page.locator("#diagram-print:not([hidden])").waitFor();
      assert.equal(await page.locator(".diagram-page").count(), 5);
      // Each page names the build it comes from, so an old print can be told apart.
      assert.match(
        await page.textContent(".diagram-page-head span"),
        / · Built \d{4}-\d\d-\d\d \d\d:\d\d:\d\d$/,
      );
      const pdf = join(folder, "diagrams.pdf");
      await printToPdf(page, pdf);
      const sizes = pdfPageSizes(pdf);
      assert.equal(sizes.length, 5);
      for (const size of sizes) assert.deepEqual(size.map(Math.round), [792, 612]);
      await page.click("#diagram-print-close");

      await page.click("#print-labels");
      const sheets = await page.locator(".part-label .label-sheet").allTextContents();
      assert.equal(sheets.length, 15);
      assert.ok(
        sheets.every((text) =>
          /^(White Melamine|Maple Plywood|MDF) · Sheet \d of [13]$/.test(text),
        ),
        sheets.join(),
      );
      const numbers = await page.locator(".part-label .label-number").allTextContents();
      assert.deepEqual(numbers.slice(0, 5), ["1-1", "1-2", "1-3", "1-4", "2-1"]);
      await page.click("#label-print-close");
      await closeClean(page);
    } finally {
      rmSync(folder, { recursive: true, force: true });
    }
  });

  test("the navigation stays in view while a long screen scrolls", async () => {
    const page = await open(sampleJobWithLayouts());
    await buildAndWait(page);
    await page.mouse.move(700, 400);
    await page.mouse.wheel(0, 2000);
    await page.waitForFunction(() => window.scrollY > 500);
    const box = await page.locator('#nav button[data-page="production"]').boundingBox();
    assert.ok(box.y >= 0 && box.y + box.height <= 820, JSON.stringify(box));
    await closeClean(page);
  });
});

describe("each build saved into the output folder as it is made", () => {
  const prefix = "Sample Cabinet Shop - Smith Kitchen";
  const dxfFolder = `/out/Sample Cabinet Shop/Smith Kitchen/DXF`;
  const time = "\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d";
  const calls = (page, name) =>
    page.evaluate(
      (wanted) => globalThis.__bridgeCalls.filter((call) => call.name === wanted),
      name,
    );
  const line = (page) => page.textContent("#package-saved-folder");

  test("writes every file, moves the sheets the new build no longer makes aside, says which build is on disk", async () => {
    const page = await open(sampleJobWithLayouts({ outputFolder: "/out" }));
    await action(page, "Build CNC Files").click();
    await page.locator("#package-saved[data-kind='saved']").waitFor();
    const first = await stored(page);
    const firstNames = Object.keys(first.generated.dxf);
    assert.deepEqual(
      (await calls(page, "save_output_file")).map(({ args }) => args.fileName),
      [...firstNames, `${prefix} - Labels.txt`, `${prefix} - Report.txt`],
    );
    assert.match(
      await line(page),
      new RegExp(`^Saved to ${dxfFolder} at ${time}, from the build of ${time}\\.$`),
    );
    assert.equal(await calls(page, "set_aside_output_files").then((list) => list.length), 0);

    // Fewer upper doors: White Melamine goes from three sheets to two, and every one of the
    // earlier three is renamed ("of 3" to "of 2") or no longer made.
    await page.click('#nav button[data-page="production"]');
    await page.locator('#sheet-body .cell[data-row="0"][data-col="3"]').fill("1");
    await page.click('#nav button[data-page="package"]');
    await page.click("#package-regenerate");
    await page.locator("#toast", { hasText: "3 files of an earlier build moved to" }).waitFor();
    const [aside] = await calls(page, "set_aside_output_files");
    // Into a folder named by the time of the build the files came from.
    const folderName = aside.args.build;
    assert.match(folderName, /^\d{4}-\d\d-\d\d \d\d\.\d\d\.\d\d$/);
    assert.deepEqual(aside.args.files, [
      { category: "DXF", fileName: `${prefix} - White Melamine - Sheet 1 of 3.dxf` },
      { category: "DXF", fileName: `${prefix} - White Melamine - Sheet 2 of 3.dxf` },
      { category: "DXF", fileName: `${prefix} - White Melamine - Sheet 3 of 3.dxf` },
    ]);
    assert.match(
      await page.textContent("#toast"),
      new RegExp(
        `3 files of an earlier build moved to ${dxfFolder}/Earlier builds/${folderName}\\.`,
      ),
    );
    const second = await stored(page);
    assert.deepEqual(second.generated.written.dxf, Object.keys(second.generated.dxf));

    // Saving each build turned off: the next build writes nothing and the screen says the
    // folder holds the build before it, after a restart too.
    await page.click('#nav button[data-page="settings"]');
    await page.click('[data-tab="dxf"]');
    await page.click('[data-toggle="saveEachBuild"]');
    await page.click('#nav button[data-page="package"]');
    const saves = (await calls(page, "save_output_file")).length;
    await page.click("#package-regenerate");
    await page.locator('#package-state[data-state="current"]').waitFor();
    await page.locator("#package-saved[data-kind='unsaved']").waitFor();
    assert.equal((await calls(page, "save_output_file")).length, saves);
    const unsaved = new RegExp(
      "^Not saved: saving each build into the output folder is off \\(Settings, DXF Output\\)\\. " +
        `The files in ${dxfFolder} are from the build of ${time}\\.$`,
    );
    assert.match(await line(page), unsaved);
    await page.reload();
    await page.locator("#package-saved[data-kind='unsaved']").waitFor();
    assert.match(await line(page), unsaved);

    // Back to three sheets, delivered by Download DXFs: the two-sheet build's files go aside.
    await page.click('#nav button[data-page="production"]');
    await page.locator('#sheet-body .cell[data-row="0"][data-col="3"]').fill("4");
    await page.click('#nav button[data-page="package"]');
    await page.click("#package-regenerate");
    await page.locator('#package-state[data-state="current"]').waitFor();
    await page.locator(".sheet-caption", { hasText: "of 3" }).first().waitFor();
    await page.click("#download-dxfs");
    await page.locator("#toast", { hasText: "2 files of an earlier build moved to" }).waitFor();
    const downloaded = (await calls(page, "set_aside_output_files")).at(-1);
    assert.deepEqual(downloaded.args.files, [
      { category: "DXF", fileName: `${prefix} - White Melamine - Sheet 1 of 2.dxf` },
      { category: "DXF", fileName: `${prefix} - White Melamine - Sheet 2 of 2.dxf` },
    ]);
    await page.locator("#package-saved[data-kind='saved']").waitFor();
    await closeClean(page);
  });
});
