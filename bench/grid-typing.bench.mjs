// Typing into the cut-list grid in Chromium, as a user does it in the window: a job of 40 rows
// and one of 2,000, each with sheet layouts on and its package built (the stand-in sheet
// engine answers the layouts), then words typed into the Notes column, Enter after each word.
// Prints each size's latency per key, from the key's event to the next frame drawn after it
// (median and 95th percentile, milliseconds, over every key of every round; the sizes take
// turns, so a busy moment of the machine falls on both), and the ratio of the two sizes. The window's
// bridge is stood in for by one that turns its arguments into JSON text twice, as the window's
// bridge and its web channel do, so the durable copy of the job costs what it costs there.
// Asserts nothing; figures vary with the machine's load, so compare the sizes of one run.
//   node bench/grid-typing.bench.mjs [small rows=40] [large rows=2000] [keys=120] [ms between keys=80] [rounds=3]
import {
  launchBrowser,
  newPage,
  seedStoredDocument,
  startServer,
} from "../tests/browser/support.mjs";
import { fakeLayOutSheets } from "../tests/support/fake-sheet-engine.mjs";
import { generatedCutList } from "./generated-cut-list.mjs";

const sizes = [Number(process.argv[2] ?? 40), Number(process.argv[3] ?? 2000)];
const keyCount = Number(process.argv[4] ?? 120);
const pauseMs = Number(process.argv[5] ?? 80);
const rounds = Number(process.argv[6] ?? 3);
const word = "maple ";
const notesCol = 10;

function installBridge() {
  return {
    content: `globalThis.__layOut = ${fakeLayOutSheets.toString()};
      globalThis.kerfwiseBridge = {
        invoke(name, args) {
          const sent = JSON.stringify(JSON.stringify(args ?? {}));
          globalThis.__bridgeBytes = (globalThis.__bridgeBytes ?? 0) + sent.length;
          if (name === "lay_out_sheets") return Promise.resolve(globalThis.__layOut(args));
          return Promise.resolve(null);
        },
      };`,
  };
}

// In the page: for each trusted keydown, the time from the event to the frame after it (a
// frame callback, then a task once that frame is drawn).
function installProbe() {
  globalThis.__keys = [];
  globalThis.addEventListener(
    "keydown",
    (event) => {
      if (!event.isTrusted) return;
      const sample = { latency: 0 };
      globalThis.__keys.push(sample);
      globalThis.requestAnimationFrame(() =>
        setTimeout(() => (sample.latency = performance.now() - event.timeStamp), 0),
      );
    },
    { capture: true },
  );
}

const percentile = (values, share) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor(sorted.length * share))];
};

async function openBuiltJob(browser, url, rowCount) {
  const page = await newPage(browser);
  await page.addInitScript(installBridge());
  await seedStoredDocument(page, {
    activePage: "production",
    job: { customer: "Bench", name: "Typing", material: "White Melamine", sheet: "49 x 97" },
    rows: generatedCutList(rowCount),
    settings: { setupComplete: true, sheetLayouts: true },
  });
  await page.goto(url);
  await page.locator("#page-production.current").waitFor();
  await page.locator("#page-actions button", { hasText: "Build CNC Files" }).click();
  await page.locator("#page-package.current").waitFor({ timeout: 300_000 });
  await page.click('#nav button[data-page="production"]');
  await page.locator("#page-production.current").waitFor();
  await page.waitForTimeout(1000);
  return page;
}

async function typeInto(page) {
  await page.locator(`#sheet-body .cell[data-row="0"][data-col="${notesCol}"]`).click();
  await page.waitForTimeout(500);
  await page.evaluate(installProbe);
  for (let i = 0; i < keyCount; i += 1) {
    const letter = word[i % word.length];
    await page.keyboard.press(letter === " " ? "Enter" : letter);
    await page.waitForTimeout(pauseMs);
  }
  await page.waitForTimeout(1000);
  const latencies = await page.evaluate(() => globalThis.__keys.map((sample) => sample.latency));
  const size = await page.evaluate(() => localStorage.getItem("kerfwise-v07").length);
  return { latencies, size };
}

const server = await startServer();
const browser = await launchBrowser();
try {
  const results = sizes.map((rowCount) => ({ rowCount, latencies: [], rounds: [], size: 0 }));
  for (let round = 0; round < rounds; round += 1) {
    for (const result of results) {
      const page = await openBuiltJob(browser, server.url, result.rowCount);
      const { latencies, size } = await typeInto(page);
      await page.context().close();
      result.latencies.push(...latencies);
      result.rounds.push(percentile(latencies, 0.5));
      result.size = size;
    }
  }
  for (const result of results) {
    result.median = percentile(result.latencies, 0.5);
    result.p95 = percentile(result.latencies, 0.95);
  }
  console.log(
    `typing in the grid with the package built, ${rounds} rounds of ${keyCount} keys, one every ` +
      `${pauseMs} ms; ms from the key to the next frame`,
  );
  for (const { rowCount, median, p95, size, rounds: medians } of results) {
    console.log(
      `${String(rowCount).padStart(5)} rows: median ${median.toFixed(1)}, 95th percentile ` +
        `${p95.toFixed(1)} (document ${Math.round(size / 1024)} KB; medians of the rounds ` +
        `${medians.map((value) => value.toFixed(1)).join(", ")})`,
    );
  }
  const [small, large] = results;
  console.log(
    `ratio ${large.rowCount}/${small.rowCount} rows: median ${(large.median / small.median).toFixed(2)}, ` +
      `95th percentile ${(large.p95 / small.p95).toFixed(2)}`,
  );
} finally {
  await browser.close();
  await server.close();
}
