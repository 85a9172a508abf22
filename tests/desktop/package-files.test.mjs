// The files on disk and the package screen never disagree silently, in the real window with its
// own sheet-layout engine: each build is written into the output folder as it is made, the
// sheet files an earlier build made that the new one does not are moved aside (a file the
// program did not write stays), a build not written says the folder holds the earlier one,
// a restart says the same, and printed labels and diagrams name the build they come from.
import { test } from "node:test";
import assert from "node:assert/strict";
import { existsSync, mkdtempSync, readFileSync, readdirSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { setUpWithOutputFolder, startApp } from "./harness.mjs";
import { pdfText } from "../support/printed-sheets.mjs";

const prefix = "Sample Cabinet Shop - Smith Kitchen";
const TIME = String.raw`\d{4}-\d\d-\d\d \d\d:\d\d:\d\d`;

const action = (page, label) => page.locator("#page-actions button", { hasText: label });
const nav = (page, name) => page.click(`#nav button[data-page="${name}"]`);
const storedPackage = (page) =>
  page.evaluate(() => JSON.parse(localStorage.getItem("kerfwise-v07")).generated);

function filesIn(folder) {
  return readdirSync(folder).sort();
}

// Waits for the notice of a build that was written (and whatever it moved aside).
async function writtenNotice(page, text) {
  await page.locator("#toast", { hasText: text }).waitFor({ timeout: 60_000 });
  return page.textContent("#toast");
}

test("each build lands in the output folder, earlier sheet files are set aside, the screen says which build is on disk", async () => {
  const outputFolder = mkdtempSync(join(tmpdir(), "kerfwise-output-"));
  const jobFolder = join(outputFolder, "Sample Cabinet Shop", "Smith Kitchen");
  const dxfFolder = join(jobFolder, "DXF");
  let app = await startApp({ dialogAnswers: [outputFolder] });
  try {
    const { page } = app;
    await setUpWithOutputFolder(page);
    await nav(page, "settings");
    await page.click('[data-tab="dxf"]');
    await page.click('[data-toggle="sheetLayouts"]');
    await nav(page, "job");
    await action(page, "Open Sample").click();
    await page.locator("#page-production.current").waitFor();

    // The first build: every file written as built, nothing else in the DXF folder.
    await action(page, "Build CNC Files").click();
    const notice = await writtenNotice(page, "Production package ready. Saved ");
    const first = await storedPackage(page);
    const firstNames = Object.keys(first.dxf);
    assert.equal(
      notice,
      `Production package ready. Saved ${firstNames.length + 2} files of this build under ${jobFolder}.`,
    );
    assert.deepEqual(filesIn(dxfFolder), [...firstNames].sort());
    for (const name of firstNames) {
      assert.equal(readFileSync(join(dxfFolder, name), "utf8"), first.dxf[name], name);
    }
    assert.equal(
      readFileSync(join(jobFolder, "Labels", `${prefix} - Labels.txt`), "utf8"),
      first.labels,
    );
    assert.equal(
      readFileSync(join(jobFolder, "Reports", `${prefix} - Report.txt`), "utf8"),
      first.report,
    );
    assert.match(
      await page.textContent("#package-saved-folder"),
      new RegExp(`^Saved to ${dxfFolder} at ${TIME}, from the build of ${TIME}\\.$`),
    );
    const whiteSheets = firstNames.filter((name) => name.includes(" - White Melamine - Sheet "));
    assert.ok(whiteSheets.length >= 2, firstNames.join());

    // A file the program did not write stays where it is.
    writeFileSync(join(dxfFolder, "Shop jig.dxf"), "the shop's own");

    // Fewer pieces of White Melamine: fewer sheets, every earlier sheet of it renamed or gone.
    await nav(page, "production");
    for (const [row, qty] of [
      [0, "1"],
      [1, "1"],
    ]) {
      await page.locator(`#sheet-body .cell[data-row="${row}"][data-col="3"]`).fill(qty);
    }
    await nav(page, "package");
    await page.locator('#package-state[data-state="stale"]').waitFor();
    assert.match(await page.textContent("#package-state-text"), /^The cut list changed since/);
    await page.click("#package-regenerate");
    await writtenNotice(page, "of an earlier build moved to");
    const second = await storedPackage(page);
    const secondNames = Object.keys(second.dxf);
    assert.deepEqual(filesIn(dxfFolder), [...secondNames, "Earlier builds", "Shop jig.dxf"].sort());
    assert.equal(readFileSync(join(dxfFolder, "Shop jig.dxf"), "utf8"), "the shop's own");
    const [asideFolder] = readdirSync(join(dxfFolder, "Earlier builds"));
    assert.match(asideFolder, /^\d{4}-\d\d-\d\d \d\d\.\d\d\.\d\d$/);
    const leftovers = firstNames.filter((name) => !secondNames.includes(name));
    assert.ok(leftovers.length >= whiteSheets.length, leftovers.join());
    assert.deepEqual(
      filesIn(join(dxfFolder, "Earlier builds", asideFolder)),
      [...leftovers].sort(),
    );
    for (const name of leftovers) {
      const moved = join(dxfFolder, "Earlier builds", asideFolder, name);
      assert.equal(readFileSync(moved, "utf8"), first.dxf[name], `${name} kept whole`);
    }
    for (const name of secondNames) {
      assert.equal(readFileSync(join(dxfFolder, name), "utf8"), second.dxf[name], name);
    }

    // Printed labels and the diagrams' PDF name the build they come from.
    await page.click("#print-labels");
    const stamp = await page.textContent('.part-label[data-label="1"] .label-built');
    assert.match(stamp, new RegExp(`^Built ${TIME}$`));
    await page.click("#label-print-go");
    const labelsPdf = `${prefix} - Labels.pdf`;
    await page.locator("#toast", { hasText: `Saved ${labelsPdf}` }).waitFor({ timeout: 30_000 });
    assert.ok(pdfText(join(jobFolder, "Labels", labelsPdf)).includes(stamp), stamp);
    await page.click("#label-print-close");
    await page.click("#print-diagrams");
    await page.click("#diagram-print-go");
    const diagramsPdf = `${prefix} - Cutting Diagrams.pdf`;
    await page.locator("#toast", { hasText: `Saved ${diagramsPdf}` }).waitFor({ timeout: 30_000 });
    const diagramsText = pdfText(join(jobFolder, "Reports", diagramsPdf));
    assert.equal(diagramsText.split(stamp).length - 1, secondNames.length, "one stamp a page");
    await page.click("#diagram-print-close");

    // Saving each build turned off: the next build writes nothing, and the screen says the
    // folder holds the build before it.
    await nav(page, "settings");
    await page.click('[data-tab="dxf"]');
    await page.click('[data-toggle="saveEachBuild"]');
    await nav(page, "production");
    await page.locator('#sheet-body .cell[data-row="0"][data-col="3"]').fill("2");
    await nav(page, "package");
    await page.click("#package-regenerate");
    await page.locator("#package-saved[data-kind='unsaved']").waitFor({ timeout: 60_000 });
    const unsaved = new RegExp(
      "^Not saved: saving each build into the output folder is off \\(Settings, DXF Output\\)\\. " +
        `The files in ${dxfFolder} are from the build of ${TIME}\\.$`,
    );
    assert.match(await page.textContent("#package-saved-folder"), unsaved);
    assert.deepEqual(filesIn(dxfFolder), [...secondNames, "Earlier builds", "Shop jig.dxf"].sort());
    for (const name of secondNames) {
      assert.equal(readFileSync(join(dxfFolder, name), "utf8"), second.dxf[name], name);
    }
    const stateBefore = await page.textContent("#package-state-text");

    // A restart shows the same state and the same line.
    await app.close();
    app = await startApp({ home: app.home });
    await app.page.locator("#page-package.current").waitFor();
    await app.page.locator("#package-saved[data-kind='unsaved']").waitFor();
    assert.match(await app.page.textContent("#package-saved-folder"), unsaved);
    assert.equal(await app.page.textContent("#package-state-text"), stateBefore);
    assert.equal(await app.page.getAttribute("#package-state", "data-state"), "current");
    assert.equal(
      existsSync(join(app.home, "Downloads", `${prefix} - MDF - Sheet 1 of 1.dxf`)),
      false,
    );
  } finally {
    await app.close();
  }
});
