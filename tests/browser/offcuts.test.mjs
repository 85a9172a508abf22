// Stock, offcuts and costs in the page with a stand-in inventory: a build takes the rack's
// offcut first and prices the job, Mark as Cut sends the leftovers drawn on the diagrams and
// is undone, the Offcuts screen edits, deletes and restores, and the quote and offcut labels
// print.
import { describe, test } from "node:test";
import assert from "node:assert/strict";
import { mkdirSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { fakeInventory } from "../support/fake-inventory.mjs";
import { sampleJobWithLayouts } from "../support/fixtures.mjs";
import {
  decodeQrCodes,
  pdfPageSizes,
  pdfPageToPng,
  pdfText,
  printToPdf,
} from "../support/printed-sheets.mjs";
import {
  closeClean,
  newPage,
  screenshot,
  screenshotFolder,
  seedStoredDocument,
  useBrowserSession,
} from "./support.mjs";

const session = useBrowserSession();

const RACK = [
  {
    code: "OC-000001",
    material: "White Melamine",
    width: 30,
    length: 60,
    grain: "none",
    job: "Earlier Job",
    thickness: null,
    sheet: 2,
    added: "2026-03-01",
    note: "left rack",
  },
];

async function open(doc, rack = RACK) {
  const page = await newPage(session.browser, { width: 1280, height: 900 });
  await page.addInitScript({
    content: `globalThis.__answer = (${fakeInventory.toString()})(${JSON.stringify(rack)});
      globalThis.__bridgeCalls = [];
      globalThis.kerfwiseBridge = {
        invoke(name, args) {
          if (name !== "save_job_snapshot" && name !== "read_job_snapshot") {
            globalThis.__bridgeCalls.push({ name, args: JSON.parse(JSON.stringify(args)) });
          }
          if (name === "save_output_file" || name === "print_labels_to_pdf") {
            return Promise.resolve([args.customer, args.job, args.fileName].join("/"));
          }
          try {
            return Promise.resolve(globalThis.__answer(name, args));
          } catch (error) {
            return Promise.reject(error);
          }
        },
      };`,
  });
  await seedStoredDocument(page, doc);
  await page.goto(session.server.url);
  return page;
}

// The sample job with White Melamine in two priced sizes, leftovers of 12 x 24 or more kept.
function pricedJob(settings = {}) {
  const doc = sampleJobWithLayouts({
    saveEachBuild: false,
    bandingPrice: "0.35",
    markupPercent: "15",
    ...settings,
  });
  Object.assign(doc.settings.materials[0], {
    price: "62.40",
    thickness: "3/4",
    moreSheets: [{ width: "61", length: "121", price: "98" }],
    offcutMinWidth: "12",
    offcutMinLength: "24",
  });
  return doc;
}

const calls = (page, name) =>
  page.evaluate((wanted) => globalThis.__bridgeCalls.filter((c) => c.name === wanted), name);
const inventory = (page) => page.evaluate(() => globalThis.__inventory);
const stored = (page) => page.evaluate(() => JSON.parse(localStorage.getItem("kerfwise-v07")));
const action = (page, label) => page.locator("#page-actions button", { hasText: label });

async function build(page) {
  await action(page, "Build CNC Files").click();
  await page.locator("#page-package.current").waitFor();
  await page.locator("#package-previews .dxf-preview").first().waitFor();
}

describe("stock, offcuts and costs", () => {
  test("a build takes the rack's offcut first, prices the job, and Mark as Cut sends its leftovers, undone and done again", async () => {
    const page = await open(pricedJob());
    await build(page);
    // The counts laid out in the background know no offcuts; the build offers them.
    const layouts = await calls(page, "lay_out_sheets");
    const melamine = layouts.find((call) => call.args.sheets.length === 3);
    assert.deepEqual(melamine.args.sheets, [
      { width: 30, length: 60, quantity: 1, price: 0 },
      { width: 49, length: 97, price: 62.4 },
      { width: 61, length: 121, price: 98 },
    ]);
    const doc = await stored(page);
    assert.match(
      doc.generated.report,
      /\n {2}2 x 49 x 97 \(3\/4\)\n {2}1 offcut: OC-000001 \(30 x 60\)\n/,
    );
    assert.match(
      doc.generated.report,
      /\nCosts\nWhite Melamine: 1 x Offcut OC-000001 \(30 x 60 in\) @ \$23\.63 = \$23\.63\nWhite Melamine: 2 x 49 x 97 in sheet, 3\/4 @ \$62\.40 = \$124\.80\nMaple Plywood: 1 x 49 x 97 in sheet \(no price set\)\n/,
    );
    assert.match(doc.generated.report, /\nMarkup 15%: \$[\d.]+\nJob Total: \$[\d,.]+\n$/);
    assert.match(doc.generated.labels, /\nWhite Melamine, 3\/4\n/);
    const total = /Job Total: (\$[\d,.]+)/.exec(doc.generated.report)[1];
    assert.equal(await page.textContent("#package-cost-total"), `Job total: ${total}`);

    // The offcut's sheet names it; the full sheet shows the leftovers it puts back.
    const offcutCard = page.locator(".dxf-preview", { hasText: "(offcut OC-000001)" });
    assert.equal(await offcutCard.count(), 1);
    const leftovers = await page.locator("#package-previews .sheet-leftover").count();
    assert.ok(leftovers >= 1);
    assert.match(
      await page.textContent("#offcuts-card-text"),
      /^Uses 1 offcut \(OC-000001\); leaves \d+ offcuts? worth keeping/,
    );
    await page.locator("#offcuts-card").scrollIntoViewIfNeeded();
    await screenshot(page, "offcuts-package-card");
    const fullSheet = page
      .locator(".dxf-preview", { has: page.locator(".sheet-leftover") })
      .first();
    await fullSheet.scrollIntoViewIfNeeded();
    await screenshot(page, "offcuts-leftovers-diagram");
    // The report is a text file: its cost section shown as the shop reads it.
    const reader = await page.context().newPage();
    await reader.setContent("<pre style='font: 14px monospace; padding: 16px'></pre>");
    await reader
      .locator("pre")
      .evaluate((pre, text) => (pre.textContent = text), doc.generated.report);
    await reader.screenshot({
      path: `${screenshotFolder}/offcuts-report-costs.png`,
      fullPage: true,
    });
    await reader.close();

    await page.click("#mark-cut");
    await page.locator("#undo-mark-cut:not([hidden])").waitFor();
    const [mark] = await calls(page, "mark_job_cut");
    assert.equal(mark.args.job, "Sample Cabinet Shop - Smith Kitchen");
    assert.equal(mark.args.units, "in");
    assert.deepEqual(mark.args.used, ["OC-000001"]);
    assert.equal(mark.args.leftovers.length, leftovers);
    for (const leftover of mark.args.leftovers) {
      assert.ok(Math.min(leftover.width, leftover.length) >= 12, JSON.stringify(leftover));
      assert.ok(Math.max(leftover.width, leftover.length) >= 24, JSON.stringify(leftover));
      assert.ok([1, 2, 3].includes(leftover.sheet), JSON.stringify(leftover));
      if (leftover.material === "White Melamine") assert.equal(leftover.thickness, 0.75);
    }
    let rack = await inventory(page);
    assert.equal(
      rack.some((offcut) => offcut.code === "OC-000001"),
      false,
    );
    assert.equal(rack.length, leftovers);
    assert.match(
      await page.textContent("#offcuts-card-text"),
      /^Marked as cut: 1 offcut taken from the inventory/,
    );

    // Undone, the rack is as it was, and the job can be marked again.
    await page.click("#undo-mark-cut");
    await page.locator("#mark-cut:not([hidden])").waitFor();
    assert.deepEqual(await inventory(page), RACK);
    assert.equal((await stored(page)).generated.cut, undefined);
    await page.click("#mark-cut");
    await page.locator("#print-offcut-labels:not([hidden])").waitFor();
    rack = await inventory(page);

    // The new offcuts' labels carry their inventory codes in their QR codes.
    await page.click("#print-offcut-labels");
    await page.locator("#label-print:not([hidden]) .part-label").first().waitFor();
    assert.equal(await page.locator("#label-print .part-label").count(), rack.length);
    const folder = mkdtempSync(join(tmpdir(), "kerfwise-offcut-labels-"));
    try {
      const pdf = join(folder, "labels.pdf");
      await printToPdf(page, pdf);
      const png = pdfPageToPng(pdf, join(folder, "labels"));
      assert.deepEqual(decodeQrCodes(png), rack.map((offcut) => offcut.code).sort());
      assert.match(pdfText(pdf), /Offcut OC-0001\d\d/);
    } finally {
      rmSync(folder, { recursive: true, force: true });
    }
    await page.click("#label-print-go");
    await page.locator("#toast", { hasText: "Offcut Labels.pdf" }).waitFor();
    await page.click("#label-print-close");
    await closeClean(page);
  });

  test("the quote gives the customer company, job, materials and total, and the figures only when asked", async () => {
    const folder = mkdtempSync(join(tmpdir(), "kerfwise-quote-"));
    try {
      for (const details of [false, true]) {
        const page = await open(
          pricedJob({ quoteShowsDetails: details, companyName: "Birch & Sons" }),
        );
        await build(page);
        const total = /Job Total: (\$[\d,.]+)/.exec((await stored(page)).generated.report)[1];
        await page.click("#print-quote");
        await page.locator("#quote-print:not([hidden]) .quote-page").waitFor();
        assert.equal(await page.textContent(".quote-company"), "Birch & Sons");
        assert.equal(await page.textContent("#quote-total"), total);
        assert.deepEqual(await page.locator(".quote-materials li").allTextContents(), [
          "White Melamine, 3/4",
          "Maple Plywood",
          "MDF",
        ]);
        const pdf = join(folder, `quote-${details}.pdf`);
        await printToPdf(page, pdf);
        assert.deepEqual(pdfPageSizes(pdf), [[612, 792]]);
        const text = pdfText(pdf);
        assert.match(text, /Smith Kitchen/);
        if (details) {
          assert.match(text, /Markup 15%/);
          assert.match(text, /Edge banding: [\d.]+ LF @ \$0\.35/);
        } else {
          // The shop's own figures stay out of the customer's copy.
          assert.doesNotMatch(text, /Markup|@|Subtotal/);
          mkdirSync(screenshotFolder, { recursive: true });
          pdfPageToPng(pdf, join(screenshotFolder, "quote-page"), { dpi: 80 });
        }
        await page.click("#quote-print-go");
        const [printed] = await calls(page, "print_labels_to_pdf");
        assert.equal(printed.args.fileName, "Sample Cabinet Shop - Smith Kitchen - Quote.pdf");
        assert.equal(printed.args.category, "Reports");
        await page.click("#quote-print-close");
        await closeClean(page);
      }
    } finally {
      rmSync(folder, { recursive: true, force: true });
    }
  });

  test("the Offcuts screen filters, edits, refuses a bad size, deletes and puts back", async () => {
    const rack = [
      ...RACK,
      {
        code: "OC-000002",
        material: "MDF",
        width: 12,
        length: 40,
        grain: "length",
        job: "Bath",
        thickness: null,
        sheet: null,
        added: "2026-03-02",
        note: "",
      },
      {
        code: "OC-000003",
        material: "White Melamine",
        width: 10,
        length: 20,
        grain: "none",
        job: "Bath",
        thickness: null,
        sheet: null,
        added: "2026-03-02",
        note: "",
      },
    ];
    const page = await open(pricedJob(), rack);
    await page.click('#nav button[data-page="offcuts"]');
    const rows = page.locator("#offcuts-rows tr[data-code]");
    await rows.first().waitFor();
    assert.deepEqual(await rows.evaluateAll((list) => list.map((row) => row.dataset.code)), [
      "OC-000001",
      "OC-000002",
      "OC-000003",
    ]);
    const shownCodes = () => rows.evaluateAll((list) => list.map((row) => row.dataset.code));
    const filters = [
      [{ material: "White Melamine" }, ["OC-000001", "OC-000003"]],
      [{ text: "bath" }, ["OC-000002", "OC-000003"]],
      [{ leastWidth: "12", leastLength: "30" }, ["OC-000001", "OC-000002"]],
      [{ material: "MDF", text: "rack" }, []],
    ];
    for (const [filter, codes] of filters) {
      await page.selectOption("#offcuts-material", filter.material ?? "");
      await page.fill("#offcuts-text", filter.text ?? "");
      await page.fill("#offcuts-least-width", filter.leastWidth ?? "");
      await page.fill("#offcuts-least-length", filter.leastLength ?? "");
      assert.deepEqual(await shownCodes(), codes, JSON.stringify(filter));
    }
    await page.selectOption("#offcuts-material", "");
    await page.fill("#offcuts-text", "");
    await page.fill("#offcuts-least-width", "");
    await page.fill("#offcuts-least-length", "");
    await screenshot(page, "offcuts-screen");

    // A size that does not read is refused and nothing is sent.
    const k1 = page.locator('#offcuts-rows tr[data-code="OC-000001"]');
    await k1.locator('[data-offcut-action="edit"]').click();
    await k1.locator('[data-edit="width"]').fill("wide");
    await k1.locator('[data-offcut-action="save"]').click();
    await page.locator("#toast", { hasText: "The offcut was not changed." }).waitFor();
    assert.deepEqual(await calls(page, "edit_offcut"), []);
    await k1.locator('[data-edit="width"]').fill("28 1/2");
    await k1.locator('[data-edit="note"]').fill("top shelf");
    await k1.locator('[data-offcut-action="save"]').click();
    await page.locator('#offcuts-rows tr[data-code="OC-000001"]:not(.editing)').waitFor();
    const [edit] = await calls(page, "edit_offcut");
    assert.deepEqual(edit.args, {
      code: "OC-000001",
      units: "in",
      width: 28.5,
      length: 60,
      grain: "none",
      note: "top shelf",
    });
    assert.match(await k1.textContent(), /28\.5 x 60.*top shelf/s);

    await page
      .locator('#offcuts-rows tr[data-code="OC-000002"] [data-offcut-action="delete"]')
      .click();
    await page.locator("#offcuts-undo:not([hidden])").waitFor();
    assert.deepEqual(await shownCodes(), ["OC-000001", "OC-000003"]);
    await page.click("#offcuts-undo");
    await page.locator('#offcuts-rows tr[data-code="OC-000002"]').waitFor();
    const [restore] = await calls(page, "add_offcuts");
    assert.equal(restore.args.offcuts[0].code, "OC-000002");
    assert.deepEqual(
      (await inventory(page)).find((offcut) => offcut.code === "OC-000002"),
      rack[1],
    );

    await action(page, "Print Labels").click();
    await page.locator("#label-print:not([hidden]) .part-label").first().waitFor();
    assert.equal(await page.locator("#label-print .part-label").count(), 3);
    await closeClean(page);
  });

  test("a material's sizes, prices, thickness and smallest offcut are typed in its card and kept only on Save; the shop's rates on the Costs tab", async () => {
    const page = await open(sampleJobWithLayouts({ saveEachBuild: false }), []);
    await page.click('#nav button[data-page="settings"]');
    await page.click('[data-tab="materials"]');
    await page.fill("#material-price", "62.40");
    await page.fill("#material-thickness", "3/4");
    await page.click('[data-action="add-sheet-size"]');
    await page.click('[data-action="add-sheet-size"]');
    const row = (index) => page.locator(`[data-size-row="${index}"]`);
    await row(0).locator('[data-key="width"]').fill("61");
    await row(0).locator('[data-key="length"]').fill("121");
    await row(0).locator('[data-key="price"]').fill("98");
    // Typed and added rows stay while more are added; an empty one is dropped on Save.
    assert.equal(await page.inputValue("#material-price"), "62.40");
    await page.fill("#material-offcut-width", "12");
    await page.fill("#material-offcut-length", "24");
    const refusals = [
      ["#material-price", "abc", 'Sheet Price: "abc" is not a price.'],
      ["#material-offcut-width", "-3", 'Smallest Offcut: "-3" is not a size in in.'],
    ];
    for (const [field, typed, notice] of refusals) {
      const before = await page.inputValue(field);
      await page.fill(field, typed);
      await page.click('[data-action="save-material"]');
      await page
        .locator("#toast", { hasText: `${notice} The material was not changed.` })
        .waitFor();
      assert.deepEqual((await stored(page)).settings.materials[0], {
        name: "White Melamine",
        width: 49,
        length: 97,
      });
      await page.fill(field, before);
    }
    await row(0).locator('[data-key="length"]').fill("");
    await page.click('[data-action="save-material"]');
    await page
      .locator("#toast", {
        hasText: "Sheet size 2: its width and length must be sizes more than 0.",
      })
      .waitFor();
    await row(0).locator('[data-key="length"]').fill("121");
    await page.click('[data-action="save-material"]');
    await page.locator("#toast", { hasText: "Material updated." }).waitFor();
    assert.deepEqual((await stored(page)).settings.materials[0], {
      name: "White Melamine",
      width: "49",
      length: "97",
      price: "62.40",
      thickness: "3/4",
      offcutMinWidth: "12",
      offcutMinLength: "24",
      moreSheets: [{ width: "61", length: "121", price: "98" }],
    });
    await page.click('[data-action="remove-sheet-size"]');
    await page.click('[data-action="save-material"]');
    await page.locator("#toast", { hasText: "Material updated." }).waitFor();
    assert.equal("moreSheets" in (await stored(page)).settings.materials[0], false);

    await page.click('[data-tab="costs"]');
    await page.fill("#setting-currencySymbol", "€");
    await page.fill("#setting-bandingPriceDoor", "0.80");
    await page.fill("#setting-markupPercent", "12.5");
    await page.click('[data-toggle="quoteShowsDetails"]');
    const settings = (await stored(page)).settings;
    assert.deepEqual(
      [
        settings.currencySymbol,
        settings.bandingPriceDoor,
        settings.markupPercent,
        settings.quoteShowsDetails,
      ],
      ["€", "0.80", "12.5", true],
    );
    await page
      .locator("#page-settings")
      .screenshot({ path: `${screenshotFolder}/offcuts-cost-settings.png` });
    await closeClean(page);
  });

  test("one size per material and no prices: the engine is asked and the package reads as before", async () => {
    const doc = sampleJobWithLayouts({ saveEachBuild: false });
    const page = await open(doc, []);
    await build(page);
    const layouts = await calls(page, "lay_out_sheets");
    assert.deepEqual(
      layouts.map((call) => call.args.sheets),
      Array(3).fill([{ width: 49, length: 97 }]),
    );
    const report = (await stored(page)).generated.report;
    assert.doesNotMatch(report, /Costs|offcut|Total:/);
    assert.equal(await page.locator(".sheet-leftover").count(), 0);
    assert.equal(await page.isHidden("#package-cost-total"), true);
    await page.click("#print-quote");
    await page.locator("#toast", { hasText: "to make a quote" }).waitFor();
    await closeClean(page);
  });
});
