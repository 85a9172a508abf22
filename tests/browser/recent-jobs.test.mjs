// Home's recent jobs open on a click and on Enter: the job in use shows its cut list, another
// opens from the job file it names as Open Job File opens one, a file that is gone is named and
// nothing is lost, and one whose file the page does not know is chosen in the file chooser.
import { describe, test } from "node:test";
import assert from "node:assert/strict";
import {
  closeClean,
  newPage,
  seedStoredDocument,
  seededDocument,
  useBrowserSession,
} from "./support.mjs";

const session = useBrowserSession();

const bathPath = "/shop/out/Lee/Bath/Jobs/Lee - Bath.json";
const gonePath = "/shop/out/Gone/Job/Jobs/Gone - Job.json";
const bathFile = JSON.stringify({
  job: { customer: "Lee", name: "Bath" },
  rows: [{ part: "Vanity Top", qty: "1", width: "22", length: "48", material: "MDF" }],
  settings: { setupComplete: true },
});

function homeWithRecentJobs() {
  const doc = seededDocument({
    activePage: "home",
    job: { customer: "Acme", name: "Kitchen", material: "White Melamine", sheet: "49 x 97" },
    recentJobs: [
      { label: "Lee - Bath", date: "1/2/2027", pieces: 1, file: bathPath },
      { label: "Gone - Job", date: "1/1/2027", pieces: 4, file: gonePath },
      { label: "Acme - Kitchen", date: "12/30/2026", pieces: 2 },
      { label: "Never - Saved", date: "12/29/2026", pieces: 3 },
    ],
    settings: { outputFolder: "/shop/out" },
  });
  Object.assign(doc.rows[0], { part: "Side", qty: "2", width: "24", length: "30" });
  return doc;
}

// The window's bridge: read_job_file answers the files in `files` by path (null for any other),
// save_output_file the path it would save to. Calls other than the durable copy's are recorded.
async function open(doc, { bridge = true } = {}) {
  const page = await newPage(session.browser);
  if (bridge) {
    await page.addInitScript(
      ([files]) => {
        globalThis.__bridgeCalls = [];
        globalThis.kerfwiseBridge = {
          invoke(name, args) {
            if (name === "save_job_snapshot" || name === "read_job_snapshot") {
              return Promise.resolve(null);
            }
            globalThis.__bridgeCalls.push({ name, args });
            if (name === "read_job_file") return Promise.resolve(files[args.path] ?? null);
            if (name === "save_output_file") {
              const { baseFolder, customer, job, category, fileName } = args;
              return Promise.resolve([baseFolder, customer, job, category, fileName].join("/"));
            }
            return Promise.resolve(null);
          },
        };
      },
      [{ [bathPath]: bathFile }],
    );
  }
  await seedStoredDocument(page, doc);
  await page.goto(session.server.url);
  await page.locator("#page-home.current").waitFor();
  return page;
}

const recent = (page, label) => page.locator("#recent-jobs .recent", { hasText: label });
const stored = (page) => page.evaluate(() => JSON.parse(localStorage.getItem("kerfwise-v07")));
const notice = (page, text) => page.locator("#toast", { hasText: text }).waitFor();

describe("recent jobs on Home", () => {
  test("Enter on a recent job opens its job file; Ctrl+Z brings back the job it replaced", async () => {
    const page = await open(homeWithRecentJobs());
    // Reached with the keyboard like any button.
    await recent(page, "Lee - Bath").focus();
    await page.keyboard.press("Enter");
    await page.locator("#page-production.current").waitFor();
    await notice(page, "Job file opened.");
    const doc = await stored(page);
    assert.deepEqual(
      [doc.job.customer, doc.job.name, doc.rows[0].part],
      ["Lee", "Bath", "Vanity Top"],
    );
    // This computer's recent jobs and output folder stay.
    assert.equal(doc.recentJobs.length, 4);
    assert.equal(doc.settings.outputFolder, "/shop/out");
    const calls = await page.evaluate(() => globalThis.__bridgeCalls);
    assert.deepEqual(calls, [{ name: "read_job_file", args: { path: bathPath } }]);

    await page.keyboard.press("Control+z");
    await page.waitForFunction(
      () => JSON.parse(localStorage.getItem("kerfwise-v07")).job.customer === "Acme",
    );
    assert.equal((await stored(page)).rows[0].part, "Side");
    await closeClean(page);
  });

  test("a recent job whose file is gone is named with its path, and nothing changes", async () => {
    const page = await open(homeWithRecentJobs());
    const before = await stored(page);
    await recent(page, "Gone - Job").click();
    await notice(page, `The job file of Gone - Job is no longer at ${gonePath}`);
    assert.equal(await page.locator("#page-home.current").count(), 1);
    assert.deepEqual(await stored(page), before);
    await closeClean(page);
  });

  test("the job in use shows its cut list, and a saved job file is opened by its entry", async () => {
    const page = await open(homeWithRecentJobs());
    await recent(page, "Acme - Kitchen").click();
    await page.locator("#page-production.current").waitFor();
    assert.equal(await page.evaluate(() => globalThis.__bridgeCalls.length), 0);

    // Save Job into the output folder: the job's entry names the file saved.
    await page.locator("#page-actions button", { hasText: "Save Job" }).click();
    await notice(page, "Saved Acme - Kitchen.json");
    const savedPath = "/shop/out/Acme/Kitchen/Jobs/Acme - Kitchen.json";
    await page.waitForFunction(
      (path) => JSON.parse(localStorage.getItem("kerfwise-v07")).recentJobs[0].file === path,
      savedPath,
    );
    assert.equal((await stored(page)).recentJobs[0].label, "Acme - Kitchen");
    await closeClean(page);
  });

  test("a recent job without a known file is chosen as with Open Job File", async () => {
    const page = await open(homeWithRecentJobs(), { bridge: false });
    const chooser = page.waitForEvent("filechooser");
    await recent(page, "Never - Saved").click();
    await (
      await chooser
    ).setFiles({
      name: "Lee - Bath.json",
      mimeType: "application/json",
      buffer: Buffer.from(bathFile),
    });
    await page.locator("#page-production.current").waitFor();
    await notice(page, "Job file opened.");
    assert.equal((await stored(page)).job.customer, "Lee");
    await closeClean(page);
  });
});
