// The package screen's DXF pictures (a click on a piece finds its row, zoom keeps to the
// picture) and the label print view: the sheets of the chosen stock, the browser's print
// without the desktop window, the host's print with it.
import { describe, test } from "node:test";
import assert from "node:assert/strict";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import {
  decodeQrCodes,
  pdfPageSizes,
  pdfPageToPng,
  printToPdf,
} from "../support/printed-sheets.mjs";
import {
  bridgeCalls,
  closeClean,
  openSeeded,
  seededDocument,
  useBrowserSession,
} from "./support.mjs";

import { defaultMaterials } from "../../src/engine/job/defaults.js";

const session = useBrowserSession();

// The shop's list holds both materials, so the build asks nothing.
function kitchen(settings = {}) {
  const materials = [...defaultMaterials(), { name: "Maple", width: 49, length: 97 }];
  const doc = seededDocument({
    activePage: "production",
    job: { customer: "Acme", name: "Kitchen", material: "MDF", sheet: "49 x 97", user: "" },
    settings: { materials, ...settings },
  });
  const rows = [
    { part: "Side", material: "MDF", qty: "2", width: "24", length: "30", notes: "Grain up" },
    { part: "Door", material: "Maple", qty: "1", width: "15", length: "28", front: "x" },
    { part: "Shelf", material: "MDF", qty: "1", width: "11", length: "29" },
  ];
  rows.forEach((row, index) => Object.assign(doc.rows[index], row));
  return doc;
}

const action = (page, label) => page.locator("#page-actions button", { hasText: label });

async function buildPackage(page) {
  await action(page, "Build CNC Files").click();
  await page.locator("#page-package.current").waitFor();
}

const viewBox = (picture) => picture.evaluate((svg) => svg.getAttribute("viewBox"));

describe("DXF pictures on the package screen", () => {
  test("show each DXF with its part count and size; a click on a piece selects its row", async () => {
    const page = await openSeeded(session, kitchen());
    await buildPackage(page);
    const mdf = page.locator('.dxf-preview[data-file="Acme - Kitchen - MDF.dxf"]');
    const maple = page.locator('.dxf-preview[data-file="Acme - Kitchen - Maple.dxf"]');
    // Two 30-long sides and a 29-long shelf, 2 apart in one row; the tallest is 24 wide.
    assert.equal(
      await mdf.locator(".dxf-preview-facts").textContent(),
      "3 parts · overall 93 x 24 in",
    );
    assert.equal(
      await maple.locator(".dxf-preview-facts").textContent(),
      "1 part · overall 28 x 15 in",
    );

    // The third MDF piece is the shelf, on the cut list's third row.
    await mdf.locator('.dxf-piece[data-piece="2"] .dxf-hit').click();
    await page.locator("#page-production.current").waitFor();
    const focused = await page.evaluate(() => document.activeElement.dataset.row);
    assert.equal(focused, "2");
    await closeClean(page);
  });

  test("a very large DXF is drawn only when asked for", async () => {
    const doc = kitchen();
    doc.rows[0].qty = "6000";
    const page = await openSeeded(session, doc);
    await buildPackage(page);
    const mdf = page.locator('.dxf-preview[data-file="Acme - Kitchen - MDF.dxf"]');
    assert.equal(await mdf.locator("svg").count(), 0);
    // The small file beside it is drawn at once.
    await page.locator('.dxf-preview[data-file="Acme - Kitchen - Maple.dxf"] svg').waitFor();
    await mdf.locator("[data-draw-picture]").click();
    const drawn = page.locator('.dxf-preview[data-file="Acme - Kitchen - MDF.dxf"]');
    assert.match(await drawn.locator(".dxf-preview-facts").textContent(), /^6001 parts · overall /);
    assert.equal(await drawn.locator(".dxf-piece").count(), 6001);
    await closeClean(page);
  });

  test("zoom in, out and back to the whole layout; the plain wheel scrolls the page", async () => {
    const page = await openSeeded(session, kitchen(), { height: 500 });
    await buildPackage(page);
    const card = page.locator(".dxf-preview").first();
    const picture = card.locator("svg.dxf-picture");
    const whole = await viewBox(picture);
    await card.locator('[data-zoom="in"]').click();
    const zoomed = (await viewBox(picture)).split(" ").map(Number);
    const first = whole.split(" ").map(Number);
    assert.ok(Math.abs(zoomed[2] - first[2] / 1.25) < 1e-6, "zoomed width");

    await picture.hover();
    const top = await page.evaluate(() => window.scrollY);
    await page.mouse.wheel(0, 200);
    await page.waitForFunction((before) => window.scrollY > before, top);
    assert.deepEqual((await viewBox(picture)).split(" ").map(Number), zoomed, "plain wheel");

    await picture.hover();
    await page.keyboard.down("Control");
    await page.mouse.wheel(0, 200);
    assert.ok(Number((await viewBox(picture)).split(" ")[2]) > zoomed[2], "Ctrl+wheel zooms out");
    // However far it is zoomed out, the picture keeps a readable size.
    for (let notch = 0; notch < 25; notch += 1) await page.mouse.wheel(0, 100);
    await page.keyboard.up("Control");
    assert.ok(Number((await viewBox(picture)).split(" ")[2]) <= first[2] * 4 + 1e-6);

    await card.locator('[data-zoom="fit"]').click();
    assert.equal(await viewBox(picture), whole);
    await closeClean(page);
  });

  test("a piece of a package that no longer matches the cut list says so instead", async () => {
    const page = await openSeeded(session, kitchen());
    await buildPackage(page);
    await page.click('#nav button[data-page="production"]');
    await page.locator('#sheet-body .cell[data-row="0"][data-col="3"]').fill("5");
    await page.click('#nav button[data-page="package"]');
    await page.locator('.dxf-piece[data-piece="0"] .dxf-hit').first().click();
    await page.locator("#toast", { hasText: "The cut list changed" }).waitFor();
    assert.equal(await page.locator("#page-package.current").count(), 1);
    await closeClean(page);
  });
});

describe("DXF pictures of Part Library job files", () => {
  // Every stored drawing's preview is 10 by 7; the builder placed two copies of k1 and one of
  // k2, 3 apart, and says so with each copy's key and offset.
  const preview = { minX: 0, minY: -7, width: 10, height: 7, path: "M 0 0 L 10 0" };
  const copies = [
    { libraryKey: "k1", x: 0, y: 0 },
    { libraryKey: "k1", x: 13, y: 0 },
    { libraryKey: "k2", x: 26, y: 0 },
  ];
  const part = (libraryKey, partNumber, entityCount) => ({
    libraryKey,
    partNumber,
    fileName: `${partNumber}.dxf`,
    material: "MDF",
    entityCount,
    entityTypes: ["LINE"],
    supported: true,
    units: "in",
  });

  test("a click on a copy marks its part's row in the list", async () => {
    const doc = seededDocument({
      activePage: "parts",
      // Named, so the build asks nothing first.
      job: { ...seededDocument().job, customer: "Acme", name: "Kitchen" },
      partLibrary: [part("k1", "PN-1", 2), part("k2", "PN-2", 1)],
      partJob: { quantities: { k1: 2, k2: 1 } },
    });
    const record = {
      fileName: "Customer - Job - Part Library - MDF.dxf",
      content: "0\nSECTION\n2\nENTITIES\n0\nENDSEC\n0\nEOF\n",
      material: "MDF",
      pieces: 3,
      uniqueParts: 2,
      savedPath: null,
      bytesWritten: 0,
      copies,
    };
    const page = await openSeeded(session, doc, {
      bridge: { build_part_library_job: [record], preview_library_part: preview },
    });
    await page.locator('[data-parts-action="build"]').click();
    const picture = page.locator("#part-generated .dxf-preview");
    await page.waitForFunction(() => document.querySelectorAll("#part-generated use").length === 3);
    assert.equal(
      await picture.locator(".dxf-preview-facts").textContent(),
      "3 parts · overall 36 x 7",
    );
    await picture.locator('.dxf-piece[data-piece="2"] .dxf-hit').click();
    await page.locator('#library-body tr[data-index="1"].row-found').waitFor();
    assert.equal(await page.locator("#library-body tr.row-found").count(), 1);
    const focused = await page.evaluate(() => document.activeElement.dataset.qtyIndex);
    assert.equal(focused, "1");
    await closeClean(page);
  });
});

describe("Print Labels", () => {
  test("draws one label per piece on the chosen stock, part numbers and n of N for repeated rows", async () => {
    const cases = [
      // stock, sheets, labels on the first sheet, page size in CSS pixels
      ["avery5160", 1, 4, [816, 1056]],
      ["avery5163", 1, 4, [816, 1056]],
      ["dymo99012", 4, 1, [336, 108]],
    ];
    for (const [stock, sheets, onFirst, [width, height]] of cases) {
      const page = await openSeeded(session, kitchen({ labelStock: stock }));
      await buildPackage(page);
      await page.click("#print-labels");
      await page.locator("#label-print:not([hidden])").waitFor();
      assert.equal(await page.locator(".label-page").count(), sheets, stock);
      const first = page.locator(".label-page").first();
      assert.equal(await first.locator(".part-label").count(), onFirst, stock);
      const box = await first.boundingBox();
      assert.deepEqual([Math.round(box.width), Math.round(box.height)], [width, height], stock);
      const label = page.locator('.part-label[data-label="2"]');
      // The part number (row and copy) leads the name; in rows the material stands alone.
      assert.equal(await label.locator(".label-part").textContent(), "1-2 Side");
      assert.equal(await label.locator(".label-number").textContent(), "1-2");
      assert.equal(await label.locator(".label-sheet").textContent(), "MDF");
      assert.equal(await label.locator(".label-copy").textContent(), "2 of 2");
      assert.equal(await label.locator(".label-notes").textContent(), "Grain up");
      assert.equal(await label.locator(".label-job").textContent(), "Acme - Kitchen");
      assert.equal(
        await label.locator("svg.label-qr").getAttribute("aria-label"),
        "Kitchen/Side/2",
      );
      // A row of one piece prints no "1 of 1".
      assert.equal(await page.locator('.part-label[data-label="3"] .label-copy').count(), 0);
      assert.match(await page.textContent("#label-page-rule"), new RegExp(`size: ${width / 96}in`));
      await page.click("#label-print-close");
      assert.equal(await page.locator("#label-print").isHidden(), true);
      await closeClean(page);
    }
  });

  test("prints one PDF page per sheet of the stock's size, every QR code readable", async () => {
    const folder = mkdtempSync(join(tmpdir(), "kerfwise-labels-"));
    const codes = ["Kitchen/Side/1", "Kitchen/Side/2", "Kitchen/Door/3", "Kitchen/Shelf/4"];
    // stock, page size in points, the codes on the first page
    const cases = [
      ["avery5160", [612, 792], codes],
      ["avery5163", [612, 792], codes],
      ["dymo99012", [252, 81], codes.slice(0, 1)],
    ];
    try {
      for (const [stock, size, onFirst] of cases) {
        const page = await openSeeded(session, kitchen({ labelStock: stock }));
        await buildPackage(page);
        await page.click("#print-labels");
        const pdf = join(folder, `${stock}.pdf`);
        await printToPdf(page, pdf);
        const sizes = pdfPageSizes(pdf);
        assert.equal(sizes.length, await page.locator(".label-page").count(), stock);
        for (const pageSize of sizes) assert.deepEqual(pageSize.map(Math.round), size, stock);
        const png = pdfPageToPng(pdf, join(folder, stock));
        assert.deepEqual(decodeQrCodes(png), [...onFirst].sort(), stock);
        await closeClean(page);
      }
    } finally {
      rmSync(folder, { recursive: true, force: true });
    }
  });

  test("in a browser, Print opens the browser's print; the stock is chosen on the Labels tab", async () => {
    const page = await openSeeded(session, kitchen());
    await page.addInitScript(() => {
      globalThis.__printed = 0;
      window.print = () => {
        globalThis.__printed += 1;
      };
    });
    await page.reload();
    await page.click('#nav button[data-page="settings"]');
    await page.click('.settings-menu button[data-tab="labels"]');
    await page.selectOption("#setting-labelStock", "avery5163");
    const stored = await page.evaluate(
      () => JSON.parse(localStorage.getItem("kerfwise-v07")).settings.labelStock,
    );
    assert.equal(stored, "avery5163");
    await page.click('#nav button[data-page="production"]');
    await buildPackage(page);
    await page.click("#print-labels");
    assert.equal(await page.locator("#label-print").getAttribute("data-stock"), "avery5163");
    await page.click("#label-print-go");
    assert.equal(await page.evaluate(() => globalThis.__printed), 1);
    await closeClean(page);
  });

  test("in the desktop window, Print asks the host for a PDF of the sheet's size", async () => {
    const saved = "/out/Acme/Kitchen/Labels/Acme - Kitchen - Labels.pdf";
    const page = await openSeeded(session, kitchen({ outputFolder: "/out" }), {
      bridge: { print_labels_to_pdf: saved },
    });
    await buildPackage(page);
    await page.click("#print-labels");
    await page.click("#label-print-go");
    await page.locator("#toast", { hasText: "Saved Acme - Kitchen - Labels.pdf" }).waitFor();
    const call = (await bridgeCalls(page)).find((entry) => entry.name === "print_labels_to_pdf");
    assert.deepEqual(call.args, {
      baseFolder: "/out",
      customer: "Acme",
      job: "Kitchen",
      fileName: "Acme - Kitchen - Labels.pdf",
      pageWidth: 8.5,
      pageHeight: 11,
    });
    await closeClean(page);
  });

  test("with no pieces there is nothing to print", async () => {
    const page = await openSeeded(session, seededDocument({ activePage: "package" }));
    await page.click("#print-labels");
    await page
      .locator("#toast", { hasText: "Add valid parts before building CNC files." })
      .waitFor();
    assert.equal(await page.locator("#label-print").isHidden(), true);
    await closeClean(page);
  });
});
