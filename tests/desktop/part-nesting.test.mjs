// Part Library copies nested on sheets in the real window: fifteen drawings from LibreCAD's
// library added, "Nest on sheets" turned on in Settings, the two drawings larger than a sheet
// marked in the list and refusing the build by name, then the other thirteen built into one
// DXF per sheet, their cutting diagrams drawn from the stored drawings, and the files read
// back from the output folder.
import { test } from "node:test";
import assert from "node:assert/strict";
import { mkdirSync, mkdtempSync, readFileSync, readdirSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { repoRoot, setUpWithOutputFolder, startApp, testOutput } from "./harness.mjs";

const library = join(repoRoot, "tests/desktop/fixtures/librecad-library");
const drawings = readdirSync(library)
  .filter((name) => name.endsWith(".dxf"))
  .sort();
const tooLarge = ["t-part", "tux"];

const row = (page, partNumber) =>
  page.locator("#library-body tr", {
    has: page.locator(`input[data-field="partNumber"][value="${partNumber}"]`),
  });

test("fifteen library drawings: the two too large marked and refused, the rest nested on sheets", async () => {
  assert.equal(drawings.length, 15);
  const outputFolder = mkdtempSync(join(tmpdir(), "kerfwise-nesting-output-"));
  const app = await startApp({
    dialogAnswers: [outputFolder, drawings.map((name) => join(library, name))],
  });
  try {
    const { page } = app;
    await setUpWithOutputFolder(page);
    await page.click('#nav button[data-page="settings"]');
    await page.click('#page-settings .settings-tab[data-tab="dxf"]');
    await page.click('[data-toggle="nestOnSheets"]');
    await page.locator('[data-toggle="nestOnSheets"][aria-checked="true"]').waitFor();

    await page.click('#nav button[data-page="parts"]');
    await page.locator("#page-actions button", { hasText: "+ Add DXF Parts" }).click();
    await page.locator("#toast", { hasText: "Added 15 DXF part(s)" }).waitFor();
    await page.waitForFunction(
      () => document.querySelectorAll("#library-body .thumb > svg").length === 15,
    );
    const marked = await page
      .locator("#library-body tr", { has: page.locator(".part-too-large") })
      .locator('input[data-field="partNumber"]')
      .evaluateAll((inputs) => inputs.map((input) => input.value).sort());
    assert.deepEqual(marked, tooLarge);
    assert.equal(
      await row(page, "tux").locator(".part-too-large").textContent(),
      "too large for a 49 x 97 sheet",
    );

    // Three of each part, one of each too large: the build is refused, naming the first.
    for (const name of drawings.map((file) => file.replace(/\.dxf$/, ""))) {
      const quantity = tooLarge.includes(name) ? "1" : "3";
      await row(page, name).locator("input[data-qty-index]").fill(quantity);
    }
    mkdirSync(testOutput, { recursive: true });
    await row(page, "t-part").scrollIntoViewIfNeeded();
    await app.screenshot(join(testOutput, "part-nesting-list.png"));
    app.answerDialog({ accept: true, text: "Customer" });
    app.answerDialog({ accept: true, text: "Part Library Job" });
    await page.click('[data-parts-action="build"]');
    const refused = page.locator("#toast", { hasText: "Part Library build failed: " });
    await refused.waitFor({ timeout: 60_000 });
    assert.match(
      await refused.textContent(),
      /^Part Library build failed: Part t-part \(t-part\.dxf\) is too large for a 49 x 97 sheet less its 0\.5 trim\.$/,
    );

    for (const name of tooLarge) await row(page, name).locator("input[data-qty-index]").fill("");
    await page.click('[data-parts-action="build"]');
    const built = page.locator("#toast", { hasText: "Built, saved, and verified" });
    await built.waitFor({ timeout: 60_000 });
    const generated = await page.evaluate(async () => {
      const { partImportRuntime } = await import("./app/parts/runtime.js");
      return partImportRuntime.generated;
    });
    const count = generated.length;
    assert.ok(count >= 1);
    assert.match(
      await built.textContent(),
      new RegExp(
        `^Built, saved, and verified ${count} DXF file\\(s\\) with 39 pieces\\. Nested on ${count} sheet\\(s\\): White Melamine ${count}\\.`,
      ),
    );
    generated.forEach((file, index) => {
      assert.deepEqual(
        [file.sheet.index, file.sheet.count, file.sheet.width, file.sheet.length],
        [index + 1, count, 49, 97],
      );
      assert.equal(
        file.fileName,
        `Customer - Part Library Job - Part Library - White Melamine - Sheet ${index + 1} of ${count}.dxf`,
      );
      assert.equal(file.copies.length, file.pieces);
      assert.equal(
        dirname(file.savedPath),
        join(outputFolder, "Customer", "Part Library Job", "DXF"),
      );
      // What lies in the folder is what the screen was answered, the sheet's outline with it.
      const text = readFileSync(file.savedPath, "utf8");
      assert.equal(text, file.content);
      assert.match(text, /\n8\nSHEET\n/);
    });
    assert.equal(
      generated.reduce((sum, file) => sum + file.pieces, 0),
      39,
    );

    // One thumbnail per sheet, and each sheet's diagram with every copy drawn.
    const summary = page.locator("#part-nested-sheets");
    assert.equal(await summary.locator(".sheet-thumb").count(), count);
    assert.match(
      await summary.locator(".sheet-summary-facts").innerText(),
      new RegExp(`^White Melamine\\n${count} sheets? · 39 pieces · \\d+% used$`),
    );
    // Drawn where the builder placed them: every copy's box, turned and moved as the page
    // reads the answer, lies on its sheet inside the 0.5 trim.
    for (const file of generated) {
      const card = page.locator(`#part-generated .dxf-preview[data-file="${file.fileName}"]`);
      await card
        .locator("use")
        .nth(file.pieces - 1)
        .waitFor();
      assert.equal(await card.locator("rect.sheet-waste").count(), 1);
      const boxes = await card
        .locator(".dxf-hit")
        .evaluateAll((rects) =>
          rects.map((rect) =>
            ["x", "y", "width", "height"].map((k) => Number(rect.getAttribute(k))),
          ),
        );
      assert.equal(boxes.length, file.pieces);
      for (const [x, y, width, height] of boxes) {
        const [minX, maxX, minY, maxY] = [x, x + width, -y - height, -y];
        assert.ok(
          minX >= 0.5 - 1e-3 && maxX <= 48.5 + 1e-3,
          `${file.fileName}: x ${minX}..${maxX}`,
        );
        assert.ok(
          minY >= 0.5 - 1e-3 && maxY <= 96.5 + 1e-3,
          `${file.fileName}: y ${minY}..${maxY}`,
        );
      }
    }
    await summary.evaluate((element) => element.scrollIntoView({ block: "start" }));
    await page.waitForTimeout(300);
    await app.screenshot(join(testOutput, "part-nesting-sheets.png"));
  } finally {
    await app.close();
  }
});
