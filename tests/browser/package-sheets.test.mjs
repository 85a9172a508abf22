// A package of hundreds of sheets on the package screen: the sheets told per material, only
// the diagrams near the window drawn, "go to sheet" and the material filter, a piece that
// still finds its row, and the printed diagrams that still hold every sheet.
import { describe, test } from "node:test";
import assert from "node:assert/strict";
import { fakeLayOutSheets } from "../support/fake-sheet-engine.mjs";
import { dxfPieceRows, storedPackageLayout } from "../../src/engine/package.js";
import { packageSheets } from "../../src/engine/package-sheets.js";
import { generatedCutList } from "../../bench/generated-cut-list.mjs";
import { closeClean, newPage, seedStoredDocument, useBrowserSession } from "./support.mjs";

const session = useBrowserSession();

// About one sheet a row with the stand-in engine.
const ROWS = 300;
// The window shows two or three diagrams; with those drawn ahead above and below, a handful.
const MOST_DRAWN = 12;

function longJob() {
  return {
    activePage: "production",
    job: { customer: "Shop", name: "Long", material: "White Melamine", sheet: "49 x 97" },
    rows: generatedCutList(ROWS),
    settings: { setupComplete: true, sheetLayouts: true },
  };
}

// Builds the package in the page, the layouts answered at once by the stand-in engine.
async function openBuilt() {
  const page = await newPage(session.browser, { width: 1280, height: 820 });
  await page.addInitScript({
    content: `globalThis.__layOut = ${fakeLayOutSheets.toString()};
      globalThis.kerfwiseBridge = {
        invoke(name, args) {
          return Promise.resolve(name === "lay_out_sheets" ? globalThis.__layOut(args) : null);
        },
      };`,
  });
  await seedStoredDocument(page, longJob());
  await page.goto(session.server.url);
  await page.locator("#page-actions button", { hasText: "Build CNC Files" }).click();
  await page.locator("#page-package.current").waitFor();
  await page.locator("#package-previews .dxf-preview svg.dxf-picture").first().waitFor();
  const doc = await page.evaluate(() => JSON.parse(localStorage.getItem("kerfwise-v07")));
  return { page, doc };
}

// The diagrams in the window, and whether each has its picture; the pictures drawn in all.
function drawnState(page) {
  return page.evaluate(() => {
    const cards = [...document.querySelectorAll("#package-previews .dxf-preview")];
    const inView = cards.filter((card) => {
      const rect = card.getBoundingClientRect();
      return rect.height > 0 && rect.bottom > 0 && rect.top < innerHeight;
    });
    return {
      cards: cards.length,
      drawn: document.querySelectorAll("#package-previews svg.dxf-picture").length,
      inView: inView.map((card) => ({
        file: card.dataset.file,
        drawn: card.querySelector("svg.dxf-picture") !== null,
      })),
    };
  });
}

// Waits until every diagram in the window has its picture; answers the state then.
async function settled(page) {
  await page.waitForFunction(() =>
    [...document.querySelectorAll("#package-previews .dxf-preview")]
      .filter((card) => {
        const rect = card.getBoundingClientRect();
        return rect.height > 0 && rect.bottom > 0 && rect.top < innerHeight;
      })
      .every((card) => card.querySelector("svg.dxf-picture")),
  );
  return drawnState(page);
}

const sheetNames = (doc) => Object.keys(doc.generated.dxf);
const ofMaterial = (doc, material) =>
  sheetNames(doc).filter((name) => name.includes(` - ${material} - Sheet `));

async function chooseMaterial(page, material) {
  const choices = await page.locator("#sheet-nav-material option").allTextContents();
  const index = choices.findIndex((text) => text.startsWith(`${material} (`));
  await page.selectOption("#sheet-nav-material", { index });
}

async function goToSheet(page, material, number) {
  await chooseMaterial(page, material);
  await page.fill("#sheet-nav-number", String(number));
  await page.press("#sheet-nav-number", "Enter");
}

describe("a package of hundreds of sheets", () => {
  test("opens with only the diagrams near the window drawn, the files told per material", async () => {
    const { page, doc } = await openBuilt();
    const names = sheetNames(doc);
    assert.ok(names.length >= 250, `${names.length} sheets`);

    let state = await settled(page);
    assert.ok(state.cards > 200, `${state.cards} diagrams`);
    assert.ok(state.drawn <= MOST_DRAWN, `${state.drawn} drawn`);

    // Per material: its sheet count and use, and a thumbnail per diagram.
    const lines = page.locator("#package-sheets .sheet-summary-line");
    assert.equal(await lines.count(), 4);
    const white = ofMaterial(doc, "White Melamine").length;
    assert.match(
      await lines.first().textContent(),
      new RegExp(`^White Melamine${white} sheets · \\d+% used`),
    );
    assert.equal(await page.locator("#package-sheets .sheet-thumb").count(), state.cards);

    // Generated Files: a line per material's sheet files, then the label sheet and report.
    const files = await page.locator("#generated-files > li").allInnerTexts();
    assert.equal(files.length, 6);
    assert.match(files[0], new RegExp(`^White Melamine · ${white} sheet files$`));
    assert.match(files[5], / - Report\.txt$/);

    // Scrolling far down draws what comes into view and drops what left it.
    await page.mouse.move(700, 500);
    for (let i = 0; i < 12; i += 1) await page.mouse.wheel(0, 4000);
    await page.waitForFunction(() => scrollY > 40000);
    state = await settled(page);
    assert.ok(state.inView.length > 0);
    assert.ok(state.drawn <= MOST_DRAWN, `${state.drawn} drawn`);
    await closeClean(page);
  });

  test("go to sheet k of a material, the material filter, a thumbnail", async () => {
    const { page, doc } = await openBuilt();
    const mdf = ofMaterial(doc, "MDF");
    const k = Math.ceil(mdf.length / 2);
    // The diagram of sheet k: its own, or the one that stands for it and identical sheets.
    const sheets = packageSheets(storedPackageLayout(doc).files);
    const section = sheets.sections.find((entry) => entry.name === "MDF");
    const target = sheets.cards[section.cardOf.get(k)].file.fileName;

    await goToSheet(page, "MDF", k);
    // The filter shows MDF's diagrams only.
    const shown = await page.$$eval("#package-previews .dxf-preview:not([hidden])", (cards) =>
      cards.map((card) => card.dataset.file),
    );
    assert.equal(shown.length, section.cards.length);
    assert.ok(shown.every((file) => file.includes(" - MDF - Sheet ")));
    let state = await settled(page);
    const card = page.locator("#package-previews .dxf-preview.sheet-target");
    assert.equal(await card.getAttribute("data-file"), target);
    const box = await card.boundingBox();
    assert.ok(box.y >= 0 && box.y < 820, JSON.stringify(box));
    assert.ok(state.inView.some((entry) => entry.file === target && entry.drawn));
    assert.ok(state.drawn <= MOST_DRAWN, `${state.drawn} drawn`);

    // A number that is not one of MDF's sheets says which are, and goes nowhere.
    await goToSheet(page, "MDF", mdf.length + 1);
    await page
      .locator("#toast", {
        hasText: `No sheet ${mdf.length + 1}: MDF has sheets 1 to ${mdf.length}.`,
      })
      .waitFor();

    // All materials again: every diagram; a thumbnail of another material goes to its diagram.
    await page.selectOption("#sheet-nav-material", "");
    state = await drawnState(page);
    assert.equal(
      await page.locator("#package-previews .dxf-preview:not([hidden])").count(),
      state.cards,
    );
    const thumbnail = page.locator(
      "#package-sheets .sheet-summary-line:nth-child(2) .sheet-thumb:nth-child(5)",
    );
    const number = Number((await thumbnail.locator(".sheet-thumb-number").textContent()).trim());
    await thumbnail.click();
    await settled(page);
    const gone = await page.locator(".dxf-preview.sheet-target").getAttribute("data-file");
    assert.match(gone, new RegExp(` - Maple Plywood - Sheet ${number} of \\d+\\.dxf$`));
    await closeClean(page);
  });

  test("a piece of a diagram gone to still shows its row", async () => {
    const { page, doc } = await openBuilt();
    const rift = ofMaterial(doc, "Rift White Oak");
    await goToSheet(page, "Rift White Oak", rift.length);
    await settled(page);
    const card = page.locator(".dxf-preview.sheet-target");
    const file = await card.getAttribute("data-file");
    await card.locator('.dxf-piece[data-piece="0"] .dxf-hit').click();
    await page.locator("#page-production.current").waitFor();
    const focused = await page.evaluate(() => Number(document.activeElement.dataset.row));
    assert.equal(focused, dxfPieceRows(doc)[file][0]);
    await closeClean(page);
  });

  test("after a restart, no longer what the cut list builds: DXFs pictured from their text, few at once", async () => {
    const { page, doc } = await openBuilt();
    await page.click('#nav button[data-page="production"]');
    await page.locator('#sheet-body .cell[data-row="0"][data-col="3"]').fill("9");
    await page.waitForFunction(
      () => JSON.parse(localStorage.getItem("kerfwise-v07")).rows[0].qty === "9",
    );
    await page.reload();
    await page.locator("#page-production.current").waitFor();
    await page.click('#nav button[data-page="package"]');
    await page.locator('#package-state[data-state="stale"]').waitFor();
    await page.locator("#package-previews-heading", { hasText: "DXF Previews" }).waitFor();
    const state = await settled(page);
    assert.equal(state.cards, sheetNames(doc).length);
    assert.ok(state.drawn <= MOST_DRAWN, `${state.drawn} drawn`);
    const files = await page.locator("#generated-files > li").allInnerTexts();
    assert.deepEqual(files.slice(0, 1), [`DXF files · ${sheetNames(doc).length} files`]);

    // Far down, what is in view is drawn, and still only a few.
    await page.evaluate(() => scrollTo(0, document.documentElement.scrollHeight / 2));
    const further = await settled(page);
    assert.ok(further.inView.length > 0 && further.inView.every((entry) => entry.drawn));
    assert.ok(further.drawn <= MOST_DRAWN, `${further.drawn} drawn`);
    await closeClean(page);
  });

  test("Print Cutting Diagrams prints every sheet, not only those drawn", async () => {
    const { page, doc } = await openBuilt();
    await page.click("#print-diagrams");
    await page.locator("#diagram-print:not([hidden])").waitFor();
    assert.equal(await page.locator(".diagram-page").count(), sheetNames(doc).length);
    assert.equal(
      await page.locator(".diagram-page svg.dxf-picture").count(),
      sheetNames(doc).length,
    );
    await page.click("#diagram-print-close");
    await closeClean(page);
  });
});
