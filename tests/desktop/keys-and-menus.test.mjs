// The window's manners: Ctrl+S, Ctrl+O and Ctrl+N for the job file (named in the buttons'
// tooltips, and dropped while a native dialog is open), the Open Job File dialog starting where
// this job's files are kept, and a right-click menu that offers editing only.
import { test } from "node:test";
import assert from "node:assert/strict";
import { existsSync, mkdirSync, mkdtempSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { startApp } from "./harness.mjs";

// The Open Job File dialog starts where the window's durable copy of the job says; the copy
// trails the page's edits by a moment, so a test that checks the folder waits for it.
async function durableCopyKept(app) {
  await app.page.waitForFunction(
    () =>
      typeof globalThis.kerfwiseUnkeptJob === "function" && globalThis.kerfwiseUnkeptJob() === null,
  );
}

// Restarts the page on a job document of the test's own (merged with the defaults). Its
// sequence number is set well past the window's durable copy, so the page takes this one. The
// page's start-up ends once it has compared the durable copy with the store and kept the
// seeded document there too; the test goes on from there, on the document it seeded.
async function openWith(app, doc) {
  const stored = { ...doc, settings: { setupComplete: true, ...doc.settings } };
  await app.page.evaluate((text) => {
    const sequence = Number(localStorage.getItem("kerfwise-v07-sequence") ?? 0) + 1000;
    localStorage.setItem("kerfwise-v07", text);
    localStorage.setItem("kerfwise-v07-sequence", String(sequence));
  }, JSON.stringify(stored));
  await app.page.reload();
  await app.page.locator("#page-home.current").waitFor();
  await durableCopyKept(app);
  const kept = await app.page.evaluate(() => JSON.parse(localStorage.getItem("kerfwise-v07")));
  assert.deepEqual(
    [kept.job.customer, kept.settings.outputFolder],
    [stored.job?.customer ?? "", stored.settings.outputFolder ?? ""],
  );
}

const noticeText = (app) => app.page.textContent("#toast");

async function pressOnPage(app, keys) {
  await app.page.click("#page-title");
  await app.page.keyboard.press(keys);
}

// Presses Ctrl+O and cancels the dialog; answers the folder the dialog started in.
async function openJobDialogFolder(app) {
  const after = app.events.length;
  app.answerDialog({ accept: false });
  await pressOnPage(app, "Control+o");
  const answered = await app.waitFor((event) => event.event === "dialog-answered", 20_000, after);
  return answered.folder;
}

test("Open Job File starts in the job's Jobs folder, else the output folder, else home", async () => {
  const app = await startApp();
  try {
    const output = mkdtempSync(join(tmpdir(), "kerfwise-output-"));
    const jobs = join(output, "Smith _ Jones", "Kitchen_ Phase 2_", "Jobs");
    mkdirSync(jobs, { recursive: true });
    const job = { customer: "Smith / Jones", name: "Kitchen: Phase 2?" };
    const cases = [
      ["the Jobs folder of the job", { settings: { outputFolder: output }, job }, jobs],
      [
        "a job with no files yet",
        { settings: { outputFolder: output }, job: { customer: "Lee" } },
        output,
      ],
      [
        "an output folder that is gone",
        { settings: { outputFolder: join(output, "gone") }, job },
        app.home,
      ],
      ["no output folder", { settings: { outputFolder: "" }, job }, app.home],
    ];
    for (const [name, doc, folder] of cases) {
      await openWith(app, doc);
      assert.equal(await openJobDialogFolder(app), folder, name);
    }
  } finally {
    await app.close();
  }
});

test("Ctrl+S saves the job file, Ctrl+O opens it, Ctrl+N starts a new job", async () => {
  const app = await startApp();
  try {
    const output = mkdtempSync(join(tmpdir(), "kerfwise-output-"));
    await openWith(app, {
      settings: { outputFolder: output },
      job: { customer: "Lee", name: "Bath" },
    });
    const { page } = app;
    assert.equal(
      await page.getAttribute('#page-actions button:has-text("Open Job File")', "title"),
      "Open Job File (Ctrl+O)",
    );
    assert.equal(
      await page.getAttribute('#page-actions button:has-text("New Job")', "title"),
      "New Job (Ctrl+N)",
    );
    assert.equal(await page.getAttribute("#package-save-job", "title"), "Save Job (Ctrl+S)");

    await pressOnPage(app, "Control+s");
    await page.locator("#toast", { hasText: "Saved Lee - Bath.json" }).waitFor();
    const jobs = join(output, "Lee", "Bath", "Jobs");
    assert.ok(existsSync(join(jobs, "Lee - Bath.json")));

    await pressOnPage(app, "Control+n");
    await page.locator("#toast", { hasText: "New blank job started." }).waitFor();
    assert.equal(await page.inputValue("#job-customer"), "");
    await durableCopyKept(app);

    const after = app.events.length;
    app.answerDialog({ accept: true, text: join(jobs, "Lee - Bath.json") });
    await pressOnPage(app, "Control+o");
    const answered = await app.waitFor((event) => event.event === "dialog-answered", 20_000, after);
    // The new job has no Jobs folder yet, so the dialog starts in the output folder.
    assert.equal(answered.folder, output);
    await page.locator("#toast", { hasText: "Job file opened." }).waitFor();
    assert.equal(await page.inputValue("#job-customer"), "Lee");
  } finally {
    await app.close();
  }
});

test("no shortcut runs while a native dialog holds the bridge", async () => {
  const app = await startApp({ dialogAnswers: [{ showDialog: true }] });
  try {
    await openWith(app, { job: { customer: "Lee", name: "Bath" } });
    await app.page.click('#nav button[data-page="job"]');
    await app.page.locator("#page-job.current").waitFor();
    await app.page.evaluate(() =>
      import("./adapters/bridge.js").then(({ invoke }) => {
        invoke("pick_output_folder", {});
      }),
    );
    await app.waitFor((event) => event.event === "dialog" && event.kind === "folder", 20_000);
    await app.page.keyboard.press("Control+n");
    await app.page.keyboard.press("Control+s");
    // The page has handled the keys once it answers after them.
    await app.page.evaluate(() => new Promise((done) => setTimeout(done, 200)));
    assert.equal(await app.page.inputValue("#job-customer"), "Lee");
    assert.doesNotMatch(await noticeText(app), /New blank job started|Saved/);

    app.answerDialog({ accept: false });
    await app.waitFor((event) => event.event === "dialog-answered", 20_000);
    await pressOnPage(app, "Control+n");
    await app.page.locator("#toast", { hasText: "New blank job started." }).waitFor();
  } finally {
    await app.close();
  }
});

test("the right-click menu offers editing in text fields and nothing of the browser's", async () => {
  const app = await startApp();
  try {
    await openWith(app, { job: { customer: "Lee", name: "Bath" } });
    const { page } = app;
    const menuFor = async (rightClick) => {
      const after = app.events.length;
      await rightClick();
      const shown = await app.waitFor((event) => event.event === "context-menu", 20_000, after);
      return shown.items;
    };
    const cases = [
      ["plain text", () => page.click("#page-title", { button: "right" }), []],
      [
        "selected text",
        async () => {
          await page.evaluate(() => {
            const range = document.createRange();
            range.selectNodeContents(document.getElementById("page-title"));
            getSelection().removeAllRanges();
            getSelection().addRange(range);
          });
          await page.click("#page-title", { button: "right" });
        },
        ["Copy"],
      ],
      [
        "a text field",
        async () => {
          await page.click('#nav button[data-page="job"]');
          await page.click("#job-customer", { button: "right" });
        },
        ["Cut", "Copy", "Paste", "Select All"],
      ],
    ];
    for (const [name, rightClick, items] of cases) {
      assert.deepEqual(await menuFor(rightClick), items, name);
    }
  } finally {
    await app.close();
  }
});
