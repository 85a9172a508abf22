// The main path in the real window: first-run setup with the output folder chosen in the
// native dialog, the sample job, "Build CNC Files", "Download DXFs"; the three DXFs land in
// the output folder tree exactly as the page generated them, and the package screen says where,
// when and from which build.
import { test } from "node:test";
import assert from "node:assert/strict";
import { existsSync, mkdtempSync, readFileSync, readdirSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { setUpWithOutputFolder, startApp } from "./harness.mjs";

const materials = ["White Melamine", "Maple Plywood", "MDF"];

async function waitUntil(check, what, timeoutMs = 20_000) {
  const end = Date.now() + timeoutMs;
  while (!check()) {
    if (Date.now() > end) throw new Error(`timed out waiting until ${what}`);
    await new Promise((done) => setTimeout(done, 100));
  }
}

test("sample job, Build CNC Files, Download DXFs: three DXFs in the output folder tree", async () => {
  const outputFolder = mkdtempSync(join(tmpdir(), "kerfwise-output-"));
  const app = await startApp({ dialogAnswers: [outputFolder] });
  try {
    const { page } = app;
    await setUpWithOutputFolder(page);

    await page.click('#nav button[data-page="job"]');
    await page.locator("#page-actions button", { hasText: "Open Sample" }).click();
    await page.locator("#page-production.current").waitFor();
    assert.equal(await page.textContent("#stat-pieces"), "15");

    await page.locator("#page-actions button", { hasText: "Build CNC Files" }).click();
    await page.locator("#page-package.current").waitFor();
    await page.click("#download-dxfs");

    const folder = join(outputFolder, "Sample Cabinet Shop", "Smith Kitchen", "DXF");
    const names = materials.map(
      (material) => `Sample Cabinet Shop - Smith Kitchen - ${material}.dxf`,
    );
    await waitUntil(
      () => names.every((name) => existsSync(join(folder, name))),
      "the three DXFs are saved",
    );
    assert.deepEqual(readdirSync(folder).sort(), [...names].sort());

    const generated = await page.evaluate(
      () => JSON.parse(localStorage.getItem("kerfwise-v07")).generated.dxf,
    );
    for (const name of names) {
      assert.equal(readFileSync(join(folder, name), "utf8"), generated[name], name);
    }
    // After the per-file notices, one counts the files and names their folder, and the
    // package screen keeps the folder with a button that opens it.
    await page.locator("#toast", { hasText: `Saved 3 files to ${folder}` }).waitFor();
    const time = String.raw`\d{4}-\d\d-\d\d \d\d:\d\d:\d\d`;
    assert.match(
      await page.textContent("#package-saved-folder"),
      new RegExp(`^Saved to ${folder} at ${time}, from the build of ${time}\\.$`),
    );
    await page.click("#package-open-folder");
    const opened = await app.waitFor((event) => event.event === "file-manager", 20_000);
    assert.equal(opened.folder, folder);
    assert.deepEqual(
      readdirSync(join(app.home, "Downloads")),
      [],
      "nothing fell back to a download",
    );
  } finally {
    await app.close();
  }
});
