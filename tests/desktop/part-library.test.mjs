// The Part Library in the real window: sample drawings added through the native dialog (one
// that cannot be translated), their pictures and statuses, quantities typed and imported from a
// list, Build & Save into the output folder tree, the output folder opened, a part removed with
// its stored copy.
import { test } from "node:test";
import assert from "node:assert/strict";
import {
  existsSync,
  mkdirSync,
  mkdtempSync,
  readFileSync,
  readdirSync,
  writeFileSync,
} from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { repoRoot, setUpWithOutputFolder, startApp, testOutput } from "./harness.mjs";

const samples = join(repoRoot, "desktop/tests/samples");
const drawings = [
  "dxfjs__squareandcircle.dxf", // mm
  "dxfjs__lwpolylines.dxf", // mm, bulged polylines
  "jbview__solidtid23.dxf", // no units stated
  "dxfjs__hatches.dxf", // holds a HATCH: needs attention
];

const row = (page, partNumber) =>
  page.locator("#library-body tr", {
    has: page.locator(`input[data-field="partNumber"][value="${partNumber}"]`),
  });

test("add drawings, type and import quantities, build and save, open the folder, remove a part", async () => {
  const outputFolder = mkdtempSync(join(tmpdir(), "kerfwise-parts-output-"));
  const listFile = join(mkdtempSync(join(tmpdir(), "kerfwise-list-")), "today.csv");
  writeFileSync(listFile, "Part Number,Qty\r\njbview__solidtid23,4\r\nPN-404,2\r\n");
  const app = await startApp({
    dialogAnswers: [outputFolder, drawings.map((name) => join(samples, name)), listFile],
  });
  try {
    const { page } = app;
    await setUpWithOutputFolder(page);

    await page.click('#nav button[data-page="parts"]');
    await page.locator("#library-empty").waitFor({ state: "visible" });
    await page.locator("#page-actions button", { hasText: "+ Add DXF Parts" }).click();
    await page.locator("#toast", { hasText: "Added 4 DXF part(s); 1 need attention." }).waitFor();
    const dialog = app.events.find((event) => event.event === "dialog" && event.kind === "files");
    assert.equal(dialog?.title, "Add DXF Parts to Kerfwise Part Library");

    assert.deepEqual(
      await page.locator("#parts-count, #parts-ready, #parts-attention").allTextContents(),
      ["4", "3", "1"],
    );
    const square = row(page, "dxfjs__squareandcircle");
    assert.equal(await square.locator(".size").textContent(), "10 x 10mm");
    assert.equal(
      await row(page, "dxfjs__hatches").locator(".tag").textContent(),
      "Needs attention",
    );
    assert.match(
      await row(page, "dxfjs__hatches").locator(".part-warnings").textContent(),
      /HATCH/,
    );
    // Every stored drawing gets its picture; the one with a HATCH is marked partial.
    await page.waitForFunction(
      () => document.querySelectorAll("#library-body .thumb > svg").length === 4,
    );
    assert.equal(await row(page, "dxfjs__hatches").locator(".thumb.partial").count(), 1);
    assert.match(await square.locator(".thumb > svg path").getAttribute("d"), /^M.*A/);

    await square.locator("input[data-qty-index]").fill("2");
    const polylines = row(page, "dxfjs__lwpolylines");
    await polylines.locator("input[data-qty-index]").fill("3");
    await polylines.locator("select").selectOption("MDF");
    await page.waitForFunction(() =>
      JSON.parse(localStorage.getItem("kerfwise-v07")).partLibrary.some(
        (part) => part.material === "MDF",
      ),
    );
    await page.locator("#page-actions button", { hasText: "Import Production List" }).click();
    await page
      .locator("#toast", {
        hasText: "Loaded quantities for 1 part(s). 1 part number(s) were not found in the library.",
      })
      .waitFor();
    assert.equal(
      await row(page, "jbview__solidtid23").locator("input[data-qty-index]").inputValue(),
      "4",
    );
    await page
      .locator("#part-job-status", { hasText: "3 part number(s), 9 total pieces." })
      .waitFor();
    mkdirSync(join(testOutput, "screenshots"), { recursive: true });
    await row(page, "dxfjs__lwpolylines").locator(".thumb").hover();
    await app.screenshot(join(testOutput, "screenshots", "part-library-window.png"));

    // The job has no customer or job name yet: the build asks for both, and the fallbacks
    // offered are taken.
    app.answerDialog({ accept: true, text: "Customer" });
    app.answerDialog({ accept: true, text: "Part Library Job" });
    await page.click('[data-parts-action="build"]');
    await page
      .locator("#toast", { hasText: "Built, saved, and verified 2 DXF file(s) with 9 pieces." })
      .waitFor({ timeout: 60_000 });
    const generated = await page.evaluate(async () => {
      const { partImportRuntime } = await import("./app/parts/runtime.js");
      return partImportRuntime.generated;
    });
    assert.deepEqual(generated.map((file) => [file.material, file.pieces]).sort(), [
      ["MDF", 3],
      ["White Melamine", 6],
    ]);
    for (const file of generated) {
      assert.equal(
        dirname(file.savedPath),
        join(outputFolder, "Customer", "Part Library Job", "DXF"),
      );
      assert.equal(readFileSync(file.savedPath, "utf8"), file.content);
    }
    assert.equal(await page.locator("#part-generated .tag", { hasText: "Saved ✓" }).count(), 2);

    // Each file names the copies it placed; its picture draws them from the stored drawings'
    // previews, and a click on a copy finds its part's row.
    for (const file of generated) assert.equal(file.copies.length, file.pieces);
    const mdf = generated.find((file) => file.material === "MDF");
    const mdfPicture = page.locator(`.dxf-preview[data-file="${mdf.fileName}"]`);
    await mdfPicture.locator("use").nth(2).waitFor();
    assert.equal(await mdfPicture.locator(".dxf-piece").count(), 3);
    await mdfPicture.locator('.dxf-piece[data-piece="1"] .dxf-hit').click();
    await row(page, "dxfjs__lwpolylines").and(page.locator(".row-found")).waitFor();

    await page.click("#part-open-folder");
    const opened = await app.waitFor((event) => event.event === "file-manager");
    assert.equal(opened.folder, dirname(generated[0].savedPath));

    const library = join(app.home, ".local/share/com.kerfwise.desktop/part-library");
    assert.equal(readdirSync(library).length, 4);
    const hatchesKey = (
      await page.evaluate(() => JSON.parse(localStorage.getItem("kerfwise-v07")).partLibrary)
    ).find((part) => part.partNumber === "dxfjs__hatches").libraryKey;
    assert.equal(existsSync(join(library, hatchesKey)), true);
    app.answerDialog({ accept: true });
    await row(page, "dxfjs__hatches").locator("button", { hasText: "Remove" }).click();
    await page.locator("#toast", { hasText: "Part removed from library." }).waitFor();
    assert.equal(existsSync(join(library, hatchesKey)), false);
    assert.equal(await page.locator("#library-body tr").count(), 3);
    assert.equal(await page.textContent("#parts-attention"), "0");
  } finally {
    await app.close();
  }
});
