// Home's recent jobs in the real window: a job saved into the output folder opens from its file
// on disk with Enter, after a restart too, and a file deleted since is named while the job in
// use stays as it was.
import { test } from "node:test";
import assert from "node:assert/strict";
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { setUpWithOutputFolder, startApp } from "./harness.mjs";

const label = "Sample Cabinet Shop - Smith Kitchen";

async function waitUntil(check, what, timeoutMs = 20_000) {
  const end = Date.now() + timeoutMs;
  while (!check()) {
    if (Date.now() > end) throw new Error(`timed out waiting until ${what}`);
    await new Promise((done) => setTimeout(done, 100));
  }
}

const stored = (page) => page.evaluate(() => JSON.parse(localStorage.getItem("kerfwise-v07")));
const action = (page, text) => page.locator("#page-actions button", { hasText: text });
const recent = (page) => page.locator("#recent-jobs .recent", { hasText: label });

async function newJobThenHome(page) {
  await page.click('#nav button[data-page="home"]');
  await action(page, "New Job").click();
  await page.locator("#page-job.current").waitFor();
  await page.click('#nav button[data-page="home"]');
  await page.locator("#page-home.current").waitFor();
}

test("a saved job opens from its file on Enter, after a restart too; a deleted file is named", async () => {
  const outputFolder = mkdtempSync(join(tmpdir(), "kerfwise-output-"));
  const jobFile = join(
    outputFolder,
    "Sample Cabinet Shop",
    "Smith Kitchen",
    "Jobs",
    `${label}.json`,
  );
  let app = await startApp({ dialogAnswers: [outputFolder] });
  const { home } = app;
  try {
    const { page } = app;
    await setUpWithOutputFolder(page);
    await page.click('#nav button[data-page="job"]');
    await action(page, "Open Sample").click();
    await page.locator("#page-production.current").waitFor();
    await action(page, "Save Job").click();
    await waitUntil(() => existsSync(jobFile), "the job file is saved");
    // Edited on disk since: what opens is the file, not a copy the page kept.
    const saved = JSON.parse(readFileSync(jobFile, "utf8"));
    saved.rows[0].part = "Upper Door as on disk";
    writeFileSync(jobFile, JSON.stringify(saved, null, 2));

    await newJobThenHome(page);
    await recent(page).focus();
    await page.keyboard.press("Enter");
    await page.locator("#page-production.current").waitFor();
    await page.locator("#toast", { hasText: "Job file opened." }).waitFor();
    const opened = await stored(page);
    assert.equal(opened.job.customer, "Sample Cabinet Shop");
    assert.equal(opened.rows[0].part, "Upper Door as on disk");
  } finally {
    await app.close();
  }

  app = await startApp({ home });
  try {
    const { page } = app;
    await newJobThenHome(page);
    await recent(page).click();
    await page.locator("#page-production.current").waitFor();
    assert.equal((await stored(page)).rows[0].part, "Upper Door as on disk");

    await newJobThenHome(page);
    rmSync(jobFile);
    const before = await stored(page);
    await recent(page).click();
    await page
      .locator("#toast", { hasText: `The job file of ${label} is no longer at ${jobFile}` })
      .waitFor();
    assert.deepEqual(await stored(page), before);
    assert.equal(await recent(page).count(), 1);
  } finally {
    await app.close();
    rmSync(outputFolder, { recursive: true, force: true });
  }
});
