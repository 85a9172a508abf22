// Replacing a job whose cut list has rows (New Job, the sample job, an opened job file) asks
// nothing: its notice names the job taken away, one undo puts that job back whole, its package
// included, and redo replaces it again.
import { describe, test } from "node:test";
import assert from "node:assert/strict";
import { closeClean, gridCell, openSeeded, seededDocument, useBrowserSession } from "./support.mjs";

const session = useBrowserSession();
const stored = (page) => page.evaluate(() => JSON.parse(localStorage.getItem("kerfwise-v07")));
const action = (page, label) => page.locator("#page-actions button", { hasText: label });
const nav = (page, name) => page.click(`#nav button[data-page="${name}"]`);
const notice = (page, text) => page.locator("#toast", { hasText: text }).waitFor();

function kitchen(overrides = {}) {
  const doc = seededDocument({
    activePage: "production",
    job: { customer: "Acme", name: "Kitchen", material: "MDF", sheet: "49 x 97", user: "" },
    ...overrides,
  });
  Object.assign(doc.rows[0], { part: "Side", qty: "2", width: "24", length: "30" });
  Object.assign(doc.rows[5], { notes: "only a note" });
  return doc;
}

const jobFile = JSON.stringify({
  job: { customer: "Lee", name: "Bath" },
  rows: [{ part: "Vanity Top", qty: "1", width: "22", length: "48", material: "MDF" }],
  settings: { setupComplete: true, companyName: "Lee Shop" },
});

async function openJobFile(page) {
  await nav(page, "home");
  const chooser = page.waitForEvent("filechooser");
  await action(page, "Open Job File").click();
  await (
    await chooser
  ).setFiles({
    name: "Lee - Bath.json",
    mimeType: "application/json",
    buffer: Buffer.from(jobFile),
  });
}

// [button, how it is reached, notice, customer afterwards]
const replacements = [
  [
    "New Job",
    async (page) => {
      await nav(page, "home");
      await action(page, "New Job").click();
    },
    "New blank job started.",
    "",
  ],
  [
    "Open Sample",
    async (page) => {
      await nav(page, "job");
      await action(page, "Open Sample").click();
    },
    "Sample job loaded.",
    "Sample Cabinet Shop",
  ],
  [
    "Open Job File",
    openJobFile,
    "Job file opened. Its output settings match this computer's. " +
      "This computer's company name stayed.",
    "Lee",
  ],
];

const broughtBack = ' Ctrl+Z brings back the job "Acme - Kitchen" and its 2 rows.';

describe("replacing a job with rows", () => {
  test("is undone in one step with Ctrl+Z and redone with Ctrl+Y", async () => {
    const page = await openSeeded(session, kitchen());
    page.on("dialog", (dialog) => assert.fail(`asked: ${dialog.message()}`));
    for (const [label, replace, replacedNotice, customer] of replacements) {
      // An edit of the job before: the replacement ends its own undo history.
      await nav(page, "production");
      await gridCell(page, 0, "notes").fill("edge first");
      await replace(page);
      await notice(page, replacedNotice + broughtBack);
      assert.equal((await stored(page)).job.customer, customer, label);

      // Wherever the replacement left the focus: a cell of the grid, or no text field.
      await page.keyboard.press("Control+z");
      const back = await stored(page);
      assert.equal(back.job.customer, "Acme", label);
      assert.deepEqual(
        [back.rows[0].part, back.rows[0].notes, back.rows[5].notes],
        ["Side", "edge first", "only a note"],
        label,
      );
      assert.equal(back.settings.companyName, "Your Company", label);
      await nav(page, "job");
      assert.equal(await page.inputValue("#job-customer"), "Acme", label);
      await page.click("#page-title");
      await page.keyboard.press("Control+z");
      await notice(page, "Nothing to undo.");
      assert.equal((await stored(page)).rows[0].notes, "edge first", `${label}: one step`);

      await page.keyboard.press("Control+y");
      assert.equal((await stored(page)).job.customer, customer, `${label} redone`);
      await page.keyboard.press("Control+z");
      assert.equal((await stored(page)).job.customer, "Acme", `${label} undone again`);
    }
    await nav(page, "production");
    assert.equal(await gridCell(page, 0, "part").inputValue(), "Side");
    await closeClean(page);
  });

  test("a cut list without rows is replaced with the plain notice", async () => {
    const page = await openSeeded(session, seededDocument({ activePage: "job" }));
    await action(page, "Open Sample").click();
    await notice(page, "Sample job loaded.");
    assert.equal(await page.textContent("#toast"), "Sample job loaded.");
    await closeClean(page);
  });

  test("takes the replaced job's package and its folder line along, and undo brings them back", async () => {
    const doc = kitchen({ settings: { outputFolder: "/out" } });
    const page = await openSeeded(session, doc, { bridge: {} });
    await action(page, "Build CNC Files").click();
    await page.locator("#page-package.current").waitFor();
    // Kept from before builds were saved as made: the line says the folder is not this build's.
    const folderLine = page.locator("#package-saved");
    const saved = page.locator("#package-saved-folder", {
      hasText: /^Saved to \/out\/Acme\/Kitchen\/DXF at /,
    });
    assert.match(await page.textContent("#package-saved-folder"), /^Not saved: saving each build/);
    await page.click("#download-dxfs");
    await saved.waitFor();
    const kitchenPackage = (await stored(page)).generated;

    const downloads = [];
    page.on("download", (download) => downloads.push(download.suggestedFilename()));
    for (const [label, replace, replacedNotice] of [replacements[0], replacements[2]]) {
      await replace(page);
      await notice(page, replacedNotice);
      await nav(page, "package");
      assert.equal(
        await page.textContent("#package-caption"),
        "Generate the production package from the cut list.",
        label,
      );
      assert.deepEqual(await page.locator("#generated-files li").allTextContents(), [
        "No package generated yet.",
      ]);
      assert.equal(await folderLine.isHidden(), true, label);
      assert.deepEqual((await stored(page)).generated, { dxf: {}, labels: "", report: "" });

      await page.keyboard.press("Control+z");
      await saved.waitFor();
      assert.deepEqual((await stored(page)).generated, kitchenPackage, label);
      assert.equal(await page.getAttribute("#package-state", "data-state"), "current", label);
    }
    // Delivered again after the undo: the kitchen's own labels.
    const before = (await page.evaluate(() => globalThis.__bridgeCalls)).length;
    await page.click("#download-labels");
    await notice(page, "Saved Acme - Kitchen - Labels.txt");
    const calls = (await page.evaluate(() => globalThis.__bridgeCalls)).slice(before);
    assert.deepEqual(
      calls.map(({ args }) => [args.customer, args.job, args.content]),
      [["Acme", "Kitchen", kitchenPackage.labels]],
    );
    assert.deepEqual(downloads, []);
    await closeClean(page);
  });
});

describe("the job screen over an open job", () => {
  test("names the job, replaces a field's text when typed into, starts with Enter, and offers a blank job", async () => {
    const page = await openSeeded(session, kitchen());
    page.on("dialog", (dialog) => assert.fail(`asked: ${dialog.message()}`));
    const line = page.locator("#job-editing");
    await nav(page, "job");
    await line.locator("text=Editing Kitchen · 2 rows").waitFor();

    // Typing into a prefilled field replaces its text instead of adding to it.
    await page.click("#job-customer");
    await page.keyboard.type("Lee");
    await page.click("#job-name");
    await page.keyboard.type("Bath");
    await page.keyboard.press("Enter");
    await page.locator("#page-production.current").waitFor();
    const header = (await stored(page)).job;
    assert.deepEqual([header.customer, header.name], ["Lee", "Bath"]);

    await nav(page, "job");
    await line.locator("text=Editing Bath · 2 rows").waitFor();
    await page.click("#job-blank");
    await notice(
      page,
      'New blank job started. Ctrl+Z brings back the job "Lee - Bath" and its 2 rows.',
    );
    assert.equal(await line.isHidden(), true);
    assert.equal(await page.inputValue("#job-customer"), "");
    await page.keyboard.press("Control+z");
    await line.locator("text=Editing Bath · 2 rows").waitFor();
    assert.equal((await stored(page)).rows[0].part, "Side");
    await closeClean(page);
  });

  test("Enter in the first-run setup saves it", async () => {
    const page = await openSeeded(session, seededDocument({ settings: { setupComplete: false } }));
    await page.locator("#setup-overlay").waitFor({ state: "visible" });
    await page.fill("#setup-company", "Birch & Bolt");
    await page.keyboard.press("Enter");
    await page.locator("#setup-overlay").waitFor({ state: "hidden" });
    await notice(page, "Kerfwise setup saved.");
    const { settings } = await stored(page);
    assert.deepEqual([settings.companyName, settings.setupComplete], ["Birch & Bolt", true]);
    await closeClean(page);
  });
});
