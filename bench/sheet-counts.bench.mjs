// Times the laid-out sheet counts in the real window, sheet layouts on: for the kitchen (the
// sample job) and a generated job of many rows, the time from an edit of a quantity to the
// production screen's count being laid out again (the pause the page waits for typing to stop,
// the requests, the engine's layouts through the bridge), and how long a key typed while a
// background layout runs takes to reach the page. Prints the figures; asserts nothing. Run
// under an X server, with the window built:
//   xvfb-run -a node bench/sheet-counts.bench.mjs [rows] [runs]
import { startApp } from "../tests/desktop/harness.mjs";
import { generatedCutList } from "./generated-cut-list.mjs";

const rowCount = Number(process.argv[2] ?? 2000);
const runs = Number(process.argv[3] ?? 3);

// Makes `rows` the cut list through the page's own store, sheet layouts on.
async function useRows(page, rows) {
  await page.evaluate(async (list) => {
    const store = await import(new URL("app/store.js", globalThis.location.href).href);
    store.change(["rows", "settings", "job"], (doc) => {
      doc.settings.sheetLayouts = true;
      doc.settings.setupComplete = true;
      if (list !== null) doc.rows = list;
    });
  }, rows);
}

async function openSample(page) {
  await page.click('#nav button[data-page="job"]');
  await page.locator("#page-actions button", { hasText: "Open Sample" }).click();
  await page.locator("#page-production.current").waitFor();
}

// Remembers the counts shown now, so countsLaidOut can tell the next ones from them.
const markCounts = (page) =>
  page.evaluate(async () => {
    const href = new URL("app/sheet-counts.js", globalThis.location.href).href;
    globalThis.__countsBefore = (await import(href)).sheetCountsNow();
  });

// Waits until counts other than those marked are laid out (a layout too quick to be seen as
// pending included); answers Date.now() then.
const countsLaidOut = (page) =>
  page.evaluate(async () => {
    const href = new URL("app/sheet-counts.js", globalThis.location.href).href;
    const counts = await import(href);
    return new Promise((done) => {
      const check = () => {
        const now = counts.sheetCountsNow();
        if (now !== globalThis.__countsBefore && now?.status === "laidOut") done(Date.now());
        else setTimeout(check, 1);
      };
      check();
    });
  });

// A new quantity typed into the first row, as the user types it.
let quantity = 1;
async function editQuantity(page) {
  quantity += 1;
  await markCounts(page);
  const started = Date.now();
  await page.locator('#sheet-body .cell[data-row="0"][data-col="3"]').fill(String(quantity));
  return started;
}

// A key (Shift, which changes nothing) sent to the window, its round trip in milliseconds:
// while idle, and while a background layout runs.
async function keyRoundTrip(page) {
  const start = Date.now();
  await page.keyboard.press("Shift");
  return Date.now() - start;
}

// Every material laid out again: another spacing between parts.
let spacing = 0.25;
async function editSpacing(page) {
  spacing += 0.125;
  await markCounts(page);
  await page.evaluate(async (value) => {
    const href = new URL("app/store.js", globalThis.location.href).href;
    (await import(href)).change(["settings"], (doc) => {
      doc.settings.layoutSpacing = value;
    });
  }, spacing);
}

// Null when the layout ended before the key could be sent (a small job).
async function keyDuringLayout(page, edit = editQuantity) {
  await edit(page);
  const pending = await page.evaluate(
    () =>
      new Promise((done) => {
        const start = performance.now();
        const check = () => {
          if (globalThis.document.getElementById("stat-sheets-note").textContent !== "laid out")
            done(true);
          else if (performance.now() - start > 2000) done(false);
          else setTimeout(check, 1);
        };
        check();
      }),
  );
  const ms = pending ? await keyRoundTrip(page) : null;
  await countsLaidOut(page);
  return ms;
}

async function measure(label, page) {
  await page.waitForFunction(
    () => globalThis.document.getElementById("stat-sheets-label").textContent === "Sheets",
    null,
    { timeout: 120_000 },
  );
  const sheets = await page.textContent("#stat-sheets");
  const times = [];
  for (let run = 0; run < runs; run += 1) {
    const start = await editQuantity(page);
    times.push((await countsLaidOut(page)) - start);
  }
  const idleKey = await keyRoundTrip(page);
  const busyKey = await keyDuringLayout(page);
  const list = times.map((ms) => ms.toFixed(0)).join(", ");
  console.log(`${label}: ${sheets} sheets laid out`);
  console.log(`  edit to counts laid out: ${list} ms`);
  const wholeStart = Date.now();
  const wholeKey = await keyDuringLayout(page, editSpacing);
  const wholeMs = Date.now() - wholeStart;
  const shown = (ms) => (ms === null ? "(the layout ended first)" : `${ms} ms`);
  console.log(
    `  a key: ${idleKey} ms idle, ${shown(busyKey)} during the layout of one material, ` +
      `${shown(wholeKey)} during the layout of all (${wholeMs} ms)`,
  );
  console.log(`  ${await page.textContent("#sheet-counts-materials")}`);
}

const app = await startApp();
try {
  const { page } = app;
  await page.locator("#setup-overlay").waitFor({ state: "visible" });
  await page.click("#setup-skip");
  await useRows(page, null);
  await openSample(page);
  await measure("kitchen (sample job)", page);
  await useRows(page, generatedCutList(rowCount));
  await measure(`${rowCount} rows`, page);
} finally {
  await app.close();
}
