// Times the package screen in Chromium for a package laid out on sheets, at about ten sheets
// and at about nine hundred, in one run: opening the screen from the cut list (first time and
// again), the page's height, scrolling by a screen, and going to the middle sheet of the
// material with the most sheets; the large package also once changed since it was built.
// Each time runs from the action until the diagrams then in view are drawn and the next frame
// is out. The layouts come from the stand-in engine of the tests, so no desktop build is
// needed. Prints milliseconds (medians where repeated) and asserts nothing; figures vary with
// the machine's load.
//   node bench/package-screen.bench.mjs [small rows] [large rows]
// KERFWISE_PAGE_ROOT serves the page from another folder (an earlier version's src/, to
// compare with).
// The functions passed into the page run there, with its document.
/* global document */
import { resolve } from "node:path";
import { launchBrowser, seedStoredDocument, startServer } from "../tests/browser/support.mjs";
import { fakeLayOutSheets } from "../tests/support/fake-sheet-engine.mjs";
import { pieceRuns } from "../src/engine/cut-list.js";
import { freshDocument } from "../src/engine/job/defaults.js";
import { keptAnswer, sheetLayoutRequests } from "../src/engine/layout/sheet-layout.js";
import { checkedPackage } from "../src/engine/package.js";
import { generatedCutList } from "./generated-cut-list.mjs";

// The stand-in engine makes about one sheet per generated row.
const sizes = [Number(process.argv[2] ?? 15), Number(process.argv[3] ?? 900)];
const runs = 7;

function laidOutJob(rowCount) {
  const doc = freshDocument();
  Object.assign(doc.job, { customer: "Bench", name: "Sheets" });
  Object.assign(doc.settings, { setupComplete: true, sheetLayouts: true });
  doc.rows = generatedCutList(rowCount);
  const asked = sheetLayoutRequests(doc, pieceRuns(doc));
  if (!asked.ok) throw new Error(asked.notice);
  const answers = asked.requests.map(({ request }) =>
    keptAnswer(request, fakeLayOutSheets(request)),
  );
  const checked = checkedPackage(doc, answers);
  if (!checked.ok) throw new Error(checked.notice);
  doc.generated = checked.generated;
  doc.activePage = "production";
  return doc;
}

// In the page: waits until every diagram card in view holds its picture, then for the frame
// after; answers the milliseconds since `start`.
function installProbe() {
  const inView = (card) => {
    const rect = card.getBoundingClientRect();
    return rect.bottom > 0 && rect.top < globalThis.innerHeight && rect.height > 0;
  };
  // The screen is loaded when first shown: until its cards are there, nothing is drawn yet.
  const drawn = () => {
    const cards = [...document.querySelectorAll("#package-previews .dxf-preview")];
    return cards.length > 0 && cards.filter(inView).every((card) => card.querySelector("svg"));
  };
  const frame = () =>
    new Promise((done) => globalThis.requestAnimationFrame(() => setTimeout(done, 0)));
  globalThis.__settled = async (start) => {
    await frame();
    for (let i = 0; i < 200 && !drawn(); i += 1) await frame();
    return performance.now() - start;
  };
  globalThis.__frame = frame;
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

async function openJob(browser, url, doc) {
  const context = await browser.newContext({ viewport: { width: 1280, height: 820 } });
  const page = await context.newPage();
  await seedStoredDocument(page, doc);
  await page.addInitScript(installProbe);
  await page.goto(url);
  await page.locator("#page-production.current").waitFor();
  await page.waitForTimeout(300);
  return page;
}

// From the cut list to the package screen by its navigation button.
function openPackageScreen(page) {
  return page.evaluate(() => {
    const start = performance.now();
    document.querySelector('#nav button[data-page="package"]').click();
    return globalThis.__settled(start);
  });
}

async function reopenPackageScreen(page) {
  const times = [];
  for (let i = 0; i < runs; i += 1) {
    await page.click('#nav button[data-page="production"]');
    await page.waitForTimeout(50);
    times.push(await openPackageScreen(page));
  }
  return median(times);
}

async function scrollByScreens(page) {
  return page.evaluate(async (count) => {
    const card = document.querySelector("#package-previews");
    globalThis.scrollTo(0, card.getBoundingClientRect().top + globalThis.scrollY);
    await globalThis.__settled(performance.now());
    const times = [];
    for (let i = 0; i < count; i += 1) {
      const start = performance.now();
      globalThis.scrollBy(0, globalThis.innerHeight);
      times.push(await globalThis.__settled(start));
    }
    return [...times].sort((a, b) => a - b)[Math.floor(times.length / 2)];
  }, runs);
}

// To sheet `number` of `material`: with the screen's sheet navigator where it has one,
// otherwise by scrolling the sheet's diagram into view.
function goToSheet(page, material, number, count) {
  return page.evaluate(
    async ({ material, number, count }) => {
      globalThis.scrollTo(0, 0);
      await globalThis.__settled(performance.now());
      const suffix = ` - ${material} - Sheet ${number} of ${count}.dxf`;
      const start = performance.now();
      const nav = document.getElementById("sheet-nav");
      if (nav && !nav.hidden) {
        const choose = document.getElementById("sheet-nav-material");
        choose.value = material;
        choose.dispatchEvent(new Event("change", { bubbles: true }));
        document.getElementById("sheet-nav-number").value = String(number);
        document.getElementById("sheet-nav-go").click();
      } else {
        const cards = [...document.querySelectorAll("#package-previews .dxf-preview")];
        cards.find((card) => card.dataset.file.endsWith(suffix))?.scrollIntoView();
      }
      return globalThis.__settled(start);
    },
    { material, number, count },
  );
}

function pageFacts(page) {
  return page.evaluate(() => ({
    height: document.documentElement.scrollHeight,
    cards: document.querySelectorAll("#package-previews .dxf-preview").length,
    drawn: document.querySelectorAll("#package-previews svg.dxf-picture").length,
    elements: document.querySelectorAll("#page-package *").length,
  }));
}

// `stale`: the cut list changed after the build (as after an edit and a restart), so the
// screen pictures each DXF from its text.
async function benchSize(browser, url, rowCount, stale = false) {
  const doc = laidOutJob(rowCount);
  if (stale) doc.rows[0].qty = String(Number(doc.rows[0].qty) + 1);
  const names = Object.keys(doc.generated.dxf);
  // The material with the most sheets, and its sheet in the middle.
  const counts = new Map();
  for (const name of names) {
    const [, material, count] = / - ([^-]+) - Sheet \d+ of (\d+)\.dxf$/.exec(name) ?? [];
    if (material) counts.set(material, Number(count));
  }
  const [first, ofFirst] = [...counts].sort((a, b) => b[1] - a[1])[0];
  const page = await openJob(browser, url, doc);
  const open = await openPackageScreen(page);
  const facts = await pageFacts(page);
  const reopen = await reopenPackageScreen(page);
  const scroll = await scrollByScreens(page);
  const target = Math.ceil(ofFirst / 2);
  const goTo = [];
  for (let i = 0; i < runs; i += 1) goTo.push(await goToSheet(page, first, target, ofFirst));
  const afterScrolling = await pageFacts(page);
  await page.context().close();
  return {
    sheets: names.length,
    open,
    reopen,
    scroll,
    goTo: median(goTo),
    target: `${first} sheet ${target} of ${ofFirst}`,
    ...facts,
    drawnAfterScrolling: afterScrolling.drawn,
  };
}

const pageRoot = process.env.KERFWISE_PAGE_ROOT;
const server = await startServer(pageRoot ? resolve(pageRoot) : undefined);
const browser = await launchBrowser();
try {
  console.log("package screen in Chromium, 1280 x 820, ms (to the diagrams in view drawn)");
  const runsOf = [...sizes.map((size) => [size, false]), [sizes[sizes.length - 1], true]];
  for (const [size, stale] of runsOf) {
    const r = await benchSize(browser, server.url, size, stale);
    console.log(
      `${String(r.sheets).padStart(4)} sheets${stale ? ", changed since built" : ""}: open ${r.open.toFixed(0)}, reopen ${r.reopen.toFixed(0)}, ` +
        `scroll by a screen ${r.scroll.toFixed(1)}, go to ${r.target} ${r.goTo.toFixed(1)} | ` +
        `page ${r.height} px tall, ${r.cards} diagram cards, ${r.drawn} pictures drawn at open, ` +
        `${r.drawnAfterScrolling} after scrolling, ${r.elements} elements on the screen`,
    );
  }
} finally {
  await browser.close();
  await server.close();
}
