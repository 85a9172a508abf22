// The frame's own rules in Chromium: the greeting by the clock, the notice timing, narrow
// windows, the grid's drop-downs for materials outside the list, and the failure paths that
// must lose nothing (a refused start, an unreadable job file, a failed folder save).
import { describe, test } from "node:test";
import assert from "node:assert/strict";
import { writeFile, mkdtemp } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import {
  bridgeCalls,
  closeClean,
  openSeeded,
  seededDocument,
  useBrowserSession,
} from "./support.mjs";

const session = useBrowserSession();

const storedDocument = seededDocument;
const openWith = (doc, options) => openSeeded(session, doc, options);
const close = closeClean;

describe("greeting and daily message", () => {
  test("follow the local clock, the user's name and the assistant mode", async () => {
    const cases = [
      ["2026-03-01T11:59:00", {}, "Good morning, User.", "Measure clearly. Cut confidently."],
      ["2026-03-01T12:00:00", { defaultUser: "Ana" }, "Good afternoon, Ana.", null],
      ["2026-03-01T16:59:00", {}, "Good afternoon, User.", null],
      ["2026-03-01T17:00:00", {}, "Good evening, User.", null],
      ["2026-03-01T00:30:00", {}, "Good morning, User.", null],
      ["2026-03-01T09:00:00", { assistantMode: "Focus" }, "Kerfwise is ready.", "hidden"],
      ["2026-03-01T09:00:00", { welcomeMessages: false }, "Kerfwise is ready.", null],
      [
        "2026-03-10T09:00:00",
        { showBusinessMessages: false, quotes: ["Plain <b>bold</b> talk.", "Luke's tip - KJV"] },
        "Good morning, User.",
        "Luke's tip - KJV",
      ],
      [
        "2026-03-10T09:00:00",
        { showScriptureMessages: false, quotes: ["Plain <b>bold</b> talk.", "Luke's tip"] },
        "Good morning, User.",
        "Plain <b>bold</b> talk.",
      ],
    ];
    for (const [time, settings, greeting, message] of cases) {
      const page = await openWith(storedDocument({ settings }), { time: new Date(time) });
      assert.equal(await page.textContent("#greeting"), greeting, time);
      const box = page.locator("#daily-message");
      if (message === "hidden") assert.equal(await box.isHidden(), true);
      else {
        assert.equal(await box.isVisible(), true);
        assert.equal(await box.locator("strong").textContent(), "Today's Thought");
        if (message) assert.equal(await box.textContent(), `Today's Thought${message}`);
      }
      assert.equal(await page.locator("#daily-message b").count(), 0);
      await close(page);
    }
  });

  test("a job header's user wins over the default user", async () => {
    const page = await openWith(
      storedDocument({
        job: { customer: "", name: "", material: "MDF", sheet: "", user: "Kim" },
        settings: { defaultUser: "Ana" },
      }),
      { time: new Date("2026-03-01T08:00:00") },
    );
    assert.equal(await page.textContent("#greeting"), "Good morning, Kim.");
    await close(page);
  });
});

describe("notices", () => {
  test("each notice shows for 2,300 ms from its own start, replacing the one before", async () => {
    const page = await openWith(storedDocument(), { time: new Date("2026-03-01T09:00:00") });
    const shown = () => page.locator("#toast.show").count();
    await page.click('#nav button[data-page="help"]');
    await page.locator("#page-help.current").waitFor();
    await page.click("#page-actions button"); // Open Cut List
    await page.locator("#page-production.current").waitFor();
    await page.click("#grid-paste-help");
    await page.clock.runFor(1000);
    await page.click("#grid-paste-help");
    assert.equal(await shown(), 1);
    await page.clock.runFor(2000); // 3 s after the first, 2 s after the second
    assert.equal(await shown(), 1);
    await page.clock.runFor(400);
    assert.equal(await shown(), 0);
    assert.equal(
      await page.textContent("#toast"),
      "Copy rows from Excel, click the first cell in Kerfwise, then press Ctrl+V.",
    );
    assert.equal(
      await page.$eval("#toast", (element) => getComputedStyle(element).pointerEvents),
      "none",
    );
    await close(page);
  });
});

describe("layout", () => {
  test("narrow windows fold the frame into one column", async () => {
    const columnsOf = (page, selector) =>
      page.$eval(
        selector,
        (element) => getComputedStyle(element).gridTemplateColumns.split(" ").length,
      );
    const cases = [
      [1280, 2, "row"],
      [980, 1, "row"],
      [620, 1, "column"],
    ];
    for (const [width, frameColumns, topbar] of cases) {
      const page = await openWith(storedDocument(), { width });
      assert.equal(await columnsOf(page, ".app"), frameColumns, `${width} px frame`);
      const navColumns = width > 980 ? 1 : width > 620 ? 4 : 1;
      const nav = await page.$eval("#nav", (element) => getComputedStyle(element));
      if (width > 980) assert.equal(nav.display, "flex");
      else assert.equal(await columnsOf(page, "#nav"), navColumns, `${width} px navigation`);
      assert.equal(
        await page.$eval(".topbar", (element) => getComputedStyle(element).flexDirection),
        topbar,
      );
      await close(page);
    }
  });

  test("the grid's header and row numbers stay in view and its text follows the dense setting", async () => {
    const page = await openWith(storedDocument({ activePage: "production" }));
    const style = (selector, property) =>
      page.$eval(selector, (element, name) => getComputedStyle(element)[name], property);
    assert.equal(await style("#sheet-head th", "position"), "sticky");
    assert.equal(await style("#sheet-body td.row-number", "position"), "sticky");
    assert.equal(await style("#sheet-head th:nth-child(2)", "fontSize"), "11px");
    assert.equal(await style("#sheet-head th:nth-child(2)", "textTransform"), "uppercase");
    assert.equal(await style("#sheet-body .cell", "fontSize"), "13px");
    const widths = await page.$$eval("#sheet-head th", (cells) =>
      cells.map((cell) => Math.round(cell.getBoundingClientRect().width)),
    );
    assert.deepEqual(widths, [42, 156, 132, 92, 54, 78, 78, 54, 54, 54, 54, 220]);
    await close(page);
  });
});

describe("the grid's drop-downs", () => {
  test("show a material outside the list as an extra first entry, and unknown types as empty", async () => {
    const doc = storedDocument({ activePage: "production" });
    Object.assign(doc.rows[0], { part: "Side", material: "Walnut", type: "door" });
    Object.assign(doc.rows[1], { part: "Filler", material: "" });
    const page = await openWith(doc);
    const material = (row) => page.locator(`.cell[data-row="${row}"][data-col="1"]`);
    const options = (row) => material(row).locator("option").allTextContents();
    assert.deepEqual(await options(0), [
      "Walnut",
      "White Melamine",
      "Maple Plywood",
      "Rift White Oak",
      "MDF",
    ]);
    assert.equal(await material(0).inputValue(), "Walnut");
    assert.equal(await material(1).inputValue(), "");
    assert.equal(await material(2).inputValue(), "White Melamine");
    assert.equal(await page.locator('.cell[data-row="0"][data-col="2"]').inputValue(), "");
    const stored = await page.evaluate(() => JSON.parse(localStorage.getItem("kerfwise-v07")));
    assert.equal(stored.rows[0].type, "door", "an unknown type stays in the row");
    await close(page);
  });
});

describe("the job screen", () => {
  test("keeps a job material that is not in the list when building starts", async () => {
    const doc = storedDocument({ activePage: "job" });
    Object.assign(doc.job, { customer: "Acme", name: "Den", material: "Walnut" });
    const page = await openWith(doc);
    assert.equal(await page.inputValue("#job-material"), "Walnut");
    await page.click("#job-start");
    await page.locator("#page-production.current").waitFor();
    const stored = await page.evaluate(() => JSON.parse(localStorage.getItem("kerfwise-v07")));
    assert.equal(stored.job.material, "Walnut");
    assert.equal(stored.rows[0].material, "Walnut");
    await close(page);
  });
});

describe("the Shop Summary", () => {
  test("names a material whose sheet size gives no estimate", async () => {
    const materials = [
      { name: "White Melamine", width: 49, length: 97 },
      { name: "Scrap Bin", width: "", length: "0" },
    ];
    const doc = storedDocument({ activePage: "production", settings: { materials } });
    Object.assign(doc.rows[0], { part: "Top", qty: "2", width: "20", length: "30" });
    Object.assign(doc.rows[1], {
      part: "Offcut",
      material: "Scrap Bin",
      qty: "1",
      width: "10",
      length: "10",
    });
    const page = await openWith(doc);
    assert.equal(await page.textContent("#stat-sheets"), "1");
    const warning = page.locator("#sheet-size-warning");
    assert.equal(await warning.isVisible(), true);
    assert.match(await warning.textContent(), /Scrap Bin/);
    await page.locator('.cell[data-row="1"][data-col="4"]').fill("");
    assert.equal(await warning.isHidden(), true);
    await close(page);
  });
});

describe("failures lose nothing", () => {
  test("Start Building without customer and job name stays on the job screen", async () => {
    const page = await openWith(storedDocument({ activePage: "job" }));
    await page.fill("#job-customer", "  Acme  ");
    await page.click("#job-start");
    await page
      .locator("#toast", { hasText: "Enter both Customer and Job Name before starting." })
      .waitFor();
    assert.equal(await page.textContent("#page-title"), "New Job");
    await close(page);
  });

  test("a job file that cannot be applied leaves the open job as it was", async () => {
    const folder = await mkdtemp(join(tmpdir(), "kerfwise-"));
    const cases = [
      ["not json.json", "{ this is not JSON"],
      ["null.json", "null"],
      ["rows.json", JSON.stringify({ rows: "none" })],
      ["materials.json", JSON.stringify({ settings: { materials: {} } })],
    ];
    const doc = storedDocument({ activePage: "home" });
    doc.job.customer = "Keep Me";
    const page = await openWith(doc);
    for (const [name, text] of cases) {
      const path = join(folder, name);
      await writeFile(path, text);
      const chooser = page.waitForEvent("filechooser");
      await page.locator("#page-actions button", { hasText: "Open Job File" }).click();
      await (await chooser).setFiles(path);
      await page.locator("#toast", { hasText: "That job file could not be opened." }).waitFor();
      assert.equal(await page.textContent("#home-customer"), "Keep Me", name);
      await page.evaluate(() => document.getElementById("toast").classList.remove("show"));
      await page.locator("#toast").evaluate((element) => (element.textContent = ""));
    }
    await close(page);
  });

  test("a failed folder save falls back to a download without a notice of success", async () => {
    const doc = storedDocument({ activePage: "production", settings: { outputFolder: "/x" } });
    Object.assign(doc.job, { customer: "Acme", name: "Den" });
    Object.assign(doc.rows[0], { part: "Top", qty: "1", width: "20", length: "30" });
    const page = await openWith(doc, {
      bridge: { save_output_file: { error: "Access is denied. (os error 5)" } },
    });
    const download = page.waitForEvent("download");
    await page.locator("#page-actions button", { hasText: "Save Job" }).click();
    assert.equal((await download).suggestedFilename(), "Acme - Den.json");
    const calls = await bridgeCalls(page);
    assert.deepEqual(
      calls.map((call) => [call.name, call.args.category]),
      [["save_output_file", "Jobs"]],
    );
    assert.doesNotMatch(await page.textContent("#toast"), /Saved/);
    await close(page);
  });
});
