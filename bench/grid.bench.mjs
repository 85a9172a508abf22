// Times the cut-list grid in Chromium at a small and a large job, in one run: a keystroke in a
// cell, "+ Rows", a type preset and a paste of 500 rows, each from the event to the next frame
// and as script work alone (the grid's handlers with statistics and persisting), where a
// keystroke's time goes, and a full redraw of 1,000 rows. Prints medians in milliseconds;
// asserts nothing. Figures vary with the machine's load; compare the two sizes of one run.
//   node bench/grid.bench.mjs [small rows] [large rows]
import { launchBrowser, seedStoredDocument, startServer } from "../tests/browser/support.mjs";
import { generatedCutList } from "./generated-cut-list.mjs";

const sizes = [Number(process.argv[2] ?? 20), Number(process.argv[3] ?? 2000)];
const runs = 9;
const pasteBlock = generatedCutList(500, 9000)
  .map((row) => Object.values(row).join("\t"))
  .join("\r\n");

// In the page: for each event type, the time from the event to the frame after it (a frame
// callback, then a task once that frame is drawn) and the time the page's own handlers took.
function installProbe() {
  globalThis.__probe = { samples: [] };
  for (const type of ["keydown", "click", "change", "paste", "input"]) {
    globalThis.addEventListener(
      type,
      (event) => {
        if (!event.isTrusted && type !== "change") return;
        const start = performance.now();
        const sample = { type, start, script: 0, frame: 0 };
        globalThis.__probe.samples.push(sample);
        globalThis.addEventListener(type, () => (sample.script = performance.now() - start), {
          once: true,
        });
        globalThis.requestAnimationFrame(() =>
          setTimeout(() => (sample.frame = performance.now() - event.timeStamp), 0),
        );
      },
      { capture: true },
    );
  }
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

async function openJob(browser, url, rowCount) {
  const context = await browser.newContext({ viewport: { width: 1280, height: 820 } });
  await context.grantPermissions(["clipboard-read", "clipboard-write"]);
  const page = await context.newPage();
  const doc = {
    activePage: "production",
    job: { customer: "Bench", name: "Grid", material: "White Melamine", sheet: "49 x 97" },
    rows: generatedCutList(rowCount),
    settings: { setupComplete: true },
  };
  await seedStoredDocument(page, doc);
  await page.addInitScript(installProbe);
  await page.goto(url);
  await page.locator("#page-production.current").waitFor();
  await page.waitForTimeout(200);
  return page;
}

async function settle(page) {
  await page.evaluate(
    () => new Promise((done) => globalThis.requestAnimationFrame(() => setTimeout(done, 30))),
  );
}

// Runs `action` `runs` times and reads the probe's samples of the given event type.
async function measure(page, type, action) {
  await page.evaluate(() => (globalThis.__probe.samples = []));
  for (let i = 0; i < runs; i += 1) {
    await action(i);
    await settle(page);
  }
  const samples = await page.evaluate(
    (wanted) => globalThis.__probe.samples.filter((sample) => sample.type === wanted),
    type,
  );
  return {
    frame: median(samples.map((s) => s.frame)),
    script: median(samples.map((s) => s.script)),
  };
}

const cellOf = (page, row, col) =>
  page.locator(`#sheet-body .cell[data-row="${row}"][data-col="${col}"]`);

// Where a keystroke's time goes: the statistics, and the document's JSON and the local store's
// write of it (for a document over 64 KB done once the typing pauses), each timed alone in the
// page (medians).
async function keystrokeParts(page) {
  return page.evaluate(async (count) => {
    const { jobDocument } = await import("./app/store.js");
    const { shopStatistics } = await import("./engine/cut-list.js");
    const pause = () => new Promise((done) => setTimeout(done, 40));
    const parts = { statistics: [], json: [], store: [] };
    for (let i = 0; i < count; i += 1) {
      jobDocument().rows[1].notes = `n${i}`;
      await pause();
      let start = performance.now();
      shopStatistics(jobDocument());
      parts.statistics.push(performance.now() - start);
      start = performance.now();
      const text = JSON.stringify(jobDocument());
      parts.json.push(performance.now() - start);
      await pause();
      start = performance.now();
      localStorage.setItem("kerfwise-v07", text);
      parts.store.push(performance.now() - start);
    }
    const middle = (list) => [...list].sort((a, b) => a - b)[Math.floor(list.length / 2)];
    return {
      statistics: middle(parts.statistics),
      json: middle(parts.json),
      store: middle(parts.store),
      size: JSON.stringify(jobDocument()).length,
    };
  }, runs);
}

async function benchSize(browser, url, rowCount) {
  const results = {};
  let page = await openJob(browser, url, rowCount);
  const notes = cellOf(page, 1, 10);
  await notes.click();
  results.keystroke = await measure(page, "input", () => page.keyboard.press("a"));
  // After the keystrokes, so the statistics are timed as typing finds them, not cold.
  results.parts = await keystrokeParts(page);

  results.addRows = await measure(page, "click", () => page.click("#grid-add-rows"));

  const type = cellOf(page, 2, 2);
  results.preset = await measure(page, "change", (i) =>
    type.selectOption(i % 2 ? "Door" : "Shelf"),
  );
  await page.context().close();

  page = await openJob(browser, url, rowCount);
  await page.evaluate((text) => navigator.clipboard.writeText(text), pasteBlock);
  await cellOf(page, 0, 0).click();
  results.paste500 = await measure(page, "paste", () => page.keyboard.press("Control+V"));
  await page.context().close();
  return results;
}

// A job of 1,000 rows replaces the cut list (as an opened file does): the grid's redraw alone,
// and the whole change path (statistics and persisting included), each to the next frame.
async function benchRedraw(browser, url) {
  const page = await openJob(browser, url, sizes[0]);
  const times = await page.evaluate(
    async ({ rows, count }) => {
      const { commit, jobDocument } = await import("./app/store.js");
      const { renderSheet } = await import("./app/grid/grid.js");
      const frame = () =>
        new Promise((done) => globalThis.requestAnimationFrame(() => setTimeout(done, 0)));
      const result = { grid: [], path: [] };
      for (let i = 0; i < count; i += 1) {
        jobDocument().rows = rows.map((row) => ({ ...row, part: `${row.part}-${i}` }));
        let start = performance.now();
        renderSheet();
        await frame();
        result.grid.push(performance.now() - start);
        jobDocument().rows = rows.map((row) => ({ ...row, part: `${row.part}+${i}` }));
        start = performance.now();
        commit("rows");
        await frame();
        result.path.push(performance.now() - start);
      }
      return result;
    },
    { rows: generatedCutList(1000), count: runs },
  );
  await page.context().close();
  return { grid: median(times.grid), path: median(times.path) };
}

const server = await startServer();
const browser = await launchBrowser();
try {
  const bySize = {};
  for (const size of sizes) bySize[size] = await benchSize(browser, server.url, size);
  const names = {
    keystroke: "keystroke in a cell",
    addRows: '"+ Rows"',
    preset: "type preset",
    paste500: "paste of 500 rows",
  };
  console.log(`grid in Chromium, median of ${runs} runs, ms (frame = event to next frame)`);
  for (const [key, label] of Object.entries(names)) {
    const [small, large] = sizes.map((size) => bySize[size][key]);
    const ratio = large.frame / small.frame;
    console.log(
      `${label.padEnd(20)} ${sizes[0]} rows: frame ${small.frame.toFixed(1)}, script ${small.script.toFixed(1)} | ` +
        `${sizes[1]} rows: frame ${large.frame.toFixed(1)}, script ${large.script.toFixed(1)} | ratio ${ratio.toFixed(2)}`,
    );
  }
  for (const size of sizes) {
    const { statistics, json, store, size: length } = bySize[size].parts;
    console.log(
      `keystroke parts at ${size} rows: statistics ${statistics.toFixed(2)}; ` +
        `${length > 64 * 1024 ? "written once the typing pauses" : "written at once"}: ` +
        `document JSON ${json.toFixed(2)}, local store write ${store.toFixed(2)} (${Math.round(length / 1024)} KB)`,
    );
  }
  const redraw = await benchRedraw(browser, server.url);
  console.log(
    `full redraw of 1000 rows: grid ${redraw.grid.toFixed(1)}, change path with statistics and persisting ${redraw.path.toFixed(1)}`,
  );
} finally {
  await browser.close();
  await server.close();
}
