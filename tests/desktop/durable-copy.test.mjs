// The window keeps a durable copy of the job beside the Part Library, because the web view
// writes local storage lazily: an edit is not lost when the program is killed, and a job too
// large for local storage is kept whole.
import { test } from "node:test";
import assert from "node:assert/strict";
import { existsSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { freshHome, startApp } from "./harness.mjs";

const partCell = '#sheet-body .cell[data-row="0"][data-col="0"]';
const snapshotPath = (home) => join(home, ".local/share/com.kerfwise.desktop/job-snapshot.json");

async function finishSetup(page) {
  await page.locator("#setup-overlay").waitFor({ state: "visible" });
  await page.click("#setup-save");
  await page.locator("#setup-overlay").waitFor({ state: "hidden" });
  await page.click('#nav button[data-page="production"]');
}

async function partAfterRestart(home) {
  const app = await startApp({ home });
  try {
    await app.page.locator("#page-production.current").waitFor();
    // The durable copy is read once the page has started; give it the moment it takes.
    await app.page.waitForTimeout(1000);
    return await app.page.inputValue(partCell);
  } finally {
    await app.close();
  }
}

test("an edit made half a second before SIGKILL is there after a restart", async () => {
  const home = freshHome();
  const app = await startApp({ home });
  await finishSetup(app.page);
  const value = `Edited at ${Date.now()}`;
  await app.page.fill(partCell, value);
  await new Promise((done) => setTimeout(done, 500));
  assert.deepEqual(await app.terminate("SIGKILL"), { code: null, signal: "SIGKILL" });
  assert.equal(await partAfterRestart(home), value);
});

test("a package larger than local storage holds, then an edit, survive SIGKILL", async () => {
  const home = freshHome();
  const app = await startApp({ home });
  const { page } = app;
  await finishSetup(page);
  await page.fill('#sheet-body .cell[data-row="1"][data-col="3"]', "12000");
  await page.fill('#sheet-body .cell[data-row="1"][data-col="4"]', "24");
  await page.fill('#sheet-body .cell[data-row="1"][data-col="5"]', "30");
  await page.locator("#page-actions button", { hasText: "Build CNC Files" }).click();
  await page.locator("#page-package.current").waitFor();
  const localPackage = await page.evaluate(
    () => JSON.parse(localStorage.getItem("kerfwise-v07")).generated.labels.length,
  );
  assert.equal(localPackage, 0, "the package does not fit into local storage");

  await page.click('#nav button[data-page="production"]');
  const value = `After the build ${Date.now()}`;
  await page.fill(partCell, value);
  const end = Date.now() + 20_000;
  while (!(
    existsSync(snapshotPath(home)) && readFileSync(snapshotPath(home), "utf8").includes(value)
  )) {
    assert.ok(Date.now() < end, "the durable copy takes the edit");
    await new Promise((done) => setTimeout(done, 100));
  }
  await app.terminate("SIGKILL");
  const copy = JSON.parse(readFileSync(snapshotPath(home), "utf8"));
  assert.match(
    copy.document.generated.labels,
    /^Kerfwise Part Labels\n/,
    "the copy keeps the package",
  );

  const restarted = await startApp({ home });
  try {
    const again = restarted.page;
    await again.locator("#page-production.current").waitFor();
    await again.waitForFunction(
      ([selector, text]) => document.querySelector(selector).value === text,
      [partCell, value],
    );
    assert.equal(await again.textContent("#stat-pieces"), "12000");
  } finally {
    await restarted.close();
  }
});
