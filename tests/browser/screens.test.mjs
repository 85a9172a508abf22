// The screens driven as a shop would use them, in Chromium: first-run setup, a job typed into
// the grid, settings applied across the page, the package built and delivered (into the output folder tree through the desktop
// bridge, or as browser downloads without it), the job file saved and reopened, and a reload
// that comes back to the same screen and job.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { readFile } from "node:fs/promises";
import {
  bridgeCalls,
  installFakeBridge,
  newPage,
  screenshot,
  useBrowserSession,
} from "./support.mjs";

const hostile = "<img src=x onerror=alert(1)>";

const session = useBrowserSession();

const notice = (page) => page.locator("#toast");
const cell = (page, row, column) =>
  page.locator(`#sheet-body .cell[data-row="${row}"][data-col="${column}"]`);
const columnIndex = {
  part: 0,
  material: 1,
  type: 2,
  qty: 3,
  width: 4,
  length: 5,
  front: 6,
  back: 7,
  left: 8,
  right: 9,
  notes: 10,
};

async function storedDocument(page) {
  return page.evaluate(() => JSON.parse(localStorage.getItem("kerfwise-v07")));
}

async function topBarButton(page, label) {
  return page.locator("#page-actions button", { hasText: label });
}

async function clickAction(page, label) {
  await (await topBarButton(page, label)).click();
}

async function typeRow(page, row, values) {
  for (const [key, value] of Object.entries(values)) {
    const control = cell(page, row, columnIndex[key]);
    if (key === "material" || key === "type") await control.selectOption(value);
    else await control.fill(value);
  }
}

async function finishSetup(page, { user, company, material, folder, dxfForm }) {
  await page.locator("#setup-overlay").waitFor({ state: "visible" });
  // The plain form is the answer given unless another is chosen.
  assert.equal(await page.isChecked("#setup-dxf-plain"), true);
  if (dxfForm !== undefined) await page.check(`#setup-dxf-${dxfForm}`);
  await page.fill("#setup-user", user);
  await page.fill("#setup-company", company);
  await page.selectOption("#setup-material", material);
  if (folder !== undefined) await page.fill("#setup-folder", folder);
  await page.click("#setup-save");
  await page.locator("#setup-overlay").waitFor({ state: "hidden" });
}

async function startJob(page, customer, name) {
  await page.locator("#page-actions button", { hasText: "New Job" }).click();
  await page.fill("#job-customer", customer);
  await page.fill("#job-name", name);
  await page.click("#job-start");
  await page.locator("#page-production.current").waitFor();
}

describe("in a plain browser, without the desktop bridge", () => {
  let page;

  before(async () => {
    page = await newPage(session.browser);
    await page.goto(session.server.url);
  });

  after(async () => {
    assert.deepEqual(page.problems, []);
    await page.context().close();
  });

  test("first-run setup opens by itself and its answers become the defaults", async () => {
    await finishSetup(page, {
      user: "  Dana  ",
      company: "Birch & Bolt",
      material: "MDF",
    });
    await assert.doesNotReject(notice(page).filter({ hasText: "Kerfwise setup saved." }).waitFor());
    const { settings, job } = await storedDocument(page);
    assert.equal(settings.defaultUser, "Dana");
    assert.equal(settings.companyName, "Birch & Bolt");
    assert.equal(settings.defaultMaterial, "MDF");
    assert.equal(settings.setupComplete, true);
    assert.equal(settings.dxfForCam, false);
    assert.equal(job.material, "White Melamine", "the open job keeps its own material");
    assert.match(await page.textContent("#greeting"), /^Good (morning|afternoon|evening), Dana\.$/);
    await screenshot(page, "home");
  });

  test("a started job is typed into the grid with presets and live statistics", async () => {
    await startJob(page, hostile, "Kitchen");
    assert.equal(await page.textContent("#page-title"), "Production");
    assert.equal(await page.locator("#sheet-body tr").count(), 28);
    assert.equal(await cell(page, 0, columnIndex.material).inputValue(), "MDF");

    await typeRow(page, 0, { part: "Upper Door", qty: "4", width: "14.75", length: "30" });
    await typeRow(page, 0, { type: "Door" });
    await notice(page).filter({ hasText: "Door preset applied: all four edges." }).waitFor();
    await typeRow(page, 1, { part: "Base Shelf", type: "Shelf" });
    await typeRow(page, 1, { qty: "6", width: "22.5", length: "34.5", material: "White Melamine" });
    await typeRow(page, 2, { part: hostile, qty: "2", width: "24", length: "34.5" });

    const { rows } = await storedDocument(page);
    assert.deepEqual(
      ["front", "back", "left", "right"].map((edge) => rows[0][edge]),
      ["X", "X", "X", "X"],
    );
    assert.deepEqual(
      ["front", "back", "left", "right"].map((edge) => rows[1][edge]),
      ["X", "", "", ""],
    );
    assert.equal(rows[2].part, hostile);
    assert.equal(await cell(page, 0, columnIndex.front).inputValue(), "X");
    assert.equal(await cell(page, 2, columnIndex.part).inputValue(), hostile);

    const figures = {
      "#stat-pieces": "12",
      "#stat-materials": "2",
      "#stat-dxf": "2",
      "#stat-passes": "22",
      "#count-doors": "4",
      "#count-shelves": "6",
      "#count-other": "2",
    };
    for (const [id, value] of Object.entries(figures)) {
      assert.equal(await page.textContent(id), value, id);
    }
    assert.match(await page.textContent("#production-status"), /Ready\./);

    await page.click("#grid-add-rows");
    assert.equal(await page.locator("#sheet-body tr").count(), 38);
    assert.equal((await storedDocument(page)).rows.length, 38);
    await screenshot(page, "production");
  });

  test("the package is built and its files arrive as browser downloads", async () => {
    await clickAction(page, "Build CNC Files");
    await page.locator("#page-package.current").waitFor();
    const files = await page.locator("#generated-files li").allTextContents();
    const prefix = "_img src_x onerror_alert_1__ - Kitchen";
    assert.deepEqual(files, [
      `${prefix} - MDF.dxf`,
      `${prefix} - White Melamine.dxf`,
      `${prefix} - Labels.txt`,
      `${prefix} - Report.txt`,
    ]);
    assert.equal(await page.textContent("#package-caption"), `${hostile} - Kitchen is ready.`);
    assert.match(await page.textContent("#package-dxf-form"), /may read them as millimetres/);
    assert.equal(await page.isHidden("#package-too-small"), true);
    await screenshot(page, "package");

    const downloads = [];
    page.on("download", (download) => downloads.push(download));
    await page.click("#download-dxfs");
    await page.click("#download-labels");
    await page.click("#download-report");
    await expectCount(() => downloads.length, 4);
    const names = downloads.map((download) => download.suggestedFilename()).sort();
    assert.deepEqual(names, [...files].sort());
    const labels = downloads.find((download) =>
      download.suggestedFilename().endsWith("Labels.txt"),
    );
    assert.match(await readFile(await labels.path(), "utf8"), /^Kerfwise Part Labels\n/);
    assert.equal(await page.isHidden("#package-saved"), true, "downloads name no output folder");
  });

  test("a saved job file reopens, and a hostile name shows only as text", async () => {
    const saved = page.waitForEvent("download");
    await clickAction(page, "Save Job");
    const jobFile = await saved;
    assert.equal(jobFile.suggestedFilename(), "_img src_x onerror_alert_1__ - Kitchen.json");
    const jobPath = await jobFile.path();

    await page.click('#nav button[data-page="home"]');
    await clickAction(page, "New Job");
    assert.equal((await storedDocument(page)).job.customer, "");

    await page.click('#nav button[data-page="home"]');
    const chooser = page.waitForEvent("filechooser");
    await clickAction(page, "Open Job File");
    await (await chooser).setFiles(jobPath);
    await notice(page).filter({ hasText: "Job file opened." }).waitFor();
    await page.locator("#page-production.current").waitFor();
    assert.equal(await cell(page, 2, columnIndex.part).inputValue(), hostile);
    assert.equal((await storedDocument(page)).job.customer, hostile);

    await page.click('#nav button[data-page="home"]');
    assert.match(
      await page.textContent("#recent-jobs"),
      /<img src=x onerror=alert\(1\)> - Kitchen/,
    );
    assert.equal(await page.textContent("#home-customer"), hostile);
    assert.equal(await page.locator("img").count(), 0);
  });

  test("settings apply at once to every screen", async () => {
    await page.click('#nav button[data-page="settings"]');
    const buttonColour = () =>
      page.$eval(
        "#page-actions .btn.primary",
        (element) => getComputedStyle(element).backgroundColor,
      );
    assert.equal(await buttonColour(), "rgb(37, 99, 235)");
    await page.click('[data-tab="appearance"]');
    await page.selectOption("#setting-theme", "Shop Green");
    assert.equal(await buttonColour(), "rgb(15, 118, 110)");

    await page.click('[data-tab="general"]');
    await page.click('[data-toggle="denseGrid"]');
    await page.click('[data-tab="materials"]');
    await page.click('[data-material-index="3"]');
    await page.fill("#material-name", "MDF 3/4");
    await page.click('[data-action="save-material"]');
    await notice(page).filter({ hasText: "Material updated." }).waitFor();

    await page.click('#nav button[data-page="production"]');
    assert.equal(
      await cell(page, 0, columnIndex.part).evaluate(
        (element) => getComputedStyle(element).fontSize,
      ),
      "14px",
    );
    assert.equal(await cell(page, 0, columnIndex.material).inputValue(), "MDF 3/4");
    assert.equal(await cell(page, 2, columnIndex.material).inputValue(), "MDF 3/4");
    assert.equal(await page.textContent("#stat-materials"), "2");
  });

  test("a reload comes back to the same screen and job", async () => {
    await page.click('#nav button[data-page="production"]');
    await typeRow(page, 3, { notes: 'He said "3/4 inch"' });
    await page.reload();
    await page.locator("#page-production.current").waitFor();
    assert.equal(await page.locator("#setup-overlay").isHidden(), true);
    assert.equal(await cell(page, 3, columnIndex.notes).inputValue(), 'He said "3/4 inch"');
    assert.equal(await cell(page, 0, columnIndex.part).inputValue(), "Upper Door");
    assert.equal(await page.textContent("#stat-pieces"), "12");
  });
});

describe("in the desktop window's place, with a bridge that records its calls", () => {
  let page;

  before(async () => {
    page = await newPage(session.browser);
    await installFakeBridge(page, { pick_output_folder: "/srv/shop output" });
    await page.goto(session.server.url);
  });

  after(async () => {
    assert.deepEqual(page.problems, []);
    await page.context().close();
  });

  test("Browse in the setup dialog takes the folder from the desktop dialog", async () => {
    await page.locator("#setup-overlay").waitFor({ state: "visible" });
    await page.click("#setup-browse");
    await notice(page).filter({ hasText: "Output folder selected." }).waitFor();
    assert.equal(await page.inputValue("#setup-folder"), "/srv/shop output");
    assert.equal((await storedDocument(page)).settings.outputFolder, "/srv/shop output");
    await finishSetup(page, {
      user: "Sam",
      company: "",
      material: "White Melamine",
      dxfForm: "cam",
    });
    const { settings } = await storedDocument(page);
    assert.equal(settings.dxfForCam, true);
    assert.equal(settings.outputFolder, "/srv/shop output");
    assert.equal(settings.companyName, "Your Company");
    assert.deepEqual(
      (await bridgeCalls(page)).map((call) => call.name),
      ["pick_output_folder"],
    );
  });

  test("the sample job's four package files land in their categories", async () => {
    await page.click('#nav button[data-page="job"]');
    await clickAction(page, "Open Sample");
    await notice(page).filter({ hasText: "Sample job loaded." }).waitFor();
    assert.equal(await page.textContent("#stat-pieces"), "15");
    assert.equal(await page.textContent("#stat-banding"), "47.1 LF");
    assert.equal(await page.textContent("#stat-sheets"), "4");

    let downloads = 0;
    page.on("download", () => (downloads += 1));
    // A new document saves each build into the output folder as it is made.
    await clickAction(page, "Build CNC Files");
    const prefix = "Sample Cabinet Shop - Smith Kitchen";
    await notice(page)
      .filter({ hasText: "Production package ready. Saved 5 files of this build under" })
      .waitFor();
    await page.click("#download-dxfs");
    await page.click("#download-labels");
    await page.click("#download-report");
    await clickAction(page, "Save Job");
    await notice(page)
      .filter({ hasText: `Saved ${prefix}.json` })
      .waitFor();

    assert.match(await page.textContent("#package-dxf-form"), /^DXF for CAM: inches declared/);
    const saves = (await bridgeCalls(page)).filter((call) => call.name === "save_output_file");
    const packageFiles = [
      ["DXF", `${prefix} - White Melamine.dxf`],
      ["DXF", `${prefix} - Maple Plywood.dxf`],
      ["DXF", `${prefix} - MDF.dxf`],
      ["Labels", `${prefix} - Labels.txt`],
      ["Reports", `${prefix} - Report.txt`],
    ];
    assert.deepEqual(
      saves.map(({ args }) => [args.category, args.fileName]),
      [...packageFiles, ...packageFiles, ["Jobs", `${prefix}.json`]],
    );
    for (const { args } of saves) {
      assert.equal(args.baseFolder, "/srv/shop output");
      assert.equal(args.customer, "Sample Cabinet Shop");
      assert.equal(args.job, "Smith Kitchen");
    }
    assert.match(saves[3].args.content, /^Kerfwise Part Labels\nCustomer: Sample Cabinet Shop/);
    assert.equal(saves[8].args.content, saves[3].args.content, "the same build delivered");
    assert.equal(JSON.parse(saves[10].args.content).job.name, "Smith Kitchen");
    assert.equal(downloads, 0, "nothing falls back to a download while the bridge saves");
  });

  test("the package screen names the folder the files went to, when and from which build", async () => {
    const job = "/srv/shop output/Sample Cabinet Shop/Smith Kitchen";
    const time = "\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d";
    const line = new RegExp(`^Saved to ${job}/DXF at ${time}, from the build of ${time}\\.$`);
    assert.match(await page.textContent("#package-saved-folder"), line);
    assert.equal(await page.getAttribute("#package-saved", "data-kind"), "saved");

    await page.click("#download-dxfs");
    // The three per-file notices come first; the last notice counts them.
    await notice(page)
      .filter({ hasText: `Saved 3 files to ${job}/DXF` })
      .waitFor();
    assert.match(await page.textContent("#package-saved-folder"), line);

    await page.click("#package-open-folder");
    await expectCount(
      async () =>
        (await bridgeCalls(page)).filter((call) => call.name === "open_containing_folder").length,
      1,
    );
    const [opened] = (await bridgeCalls(page)).filter(
      (call) => call.name === "open_containing_folder",
    );
    assert.equal(opened.args.path, `${job}/DXF`);

    // On a desktop without a file manager the command fails, and the notice says so.
    const failure = "No file manager was found (xdg-open exit status 3).";
    await page.evaluate((text) => {
      const invoke = globalThis.kerfwiseBridge.invoke;
      globalThis.kerfwiseBridge.invoke = (name, args) =>
        name === "open_containing_folder" ? Promise.reject(text) : invoke(name, args);
    }, failure);
    await page.click("#package-open-folder");
    await notice(page)
      .filter({ hasText: `Could not open output folder: ${failure}` })
      .waitFor();
  });
});

// Polls a figure until it reaches the expected value (deliveries complete asynchronously).
async function expectCount(read, expected, timeout = 5000) {
  const end = Date.now() + timeout;
  let value = await read();
  while (value !== expected && Date.now() < end) {
    await new Promise((done) => setTimeout(done, 50));
    value = await read();
  }
  assert.equal(value, expected);
}
