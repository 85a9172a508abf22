// The package screen tells one state of the package at its top, kept in view: current, stale
// naming what changed (the cut list, the job details or a setting), or none; the same after a
// restart. Stale pictures are greyed and marked, and a replaced job takes its package along.
import { describe, test } from "node:test";
import assert from "node:assert/strict";
import { readFile } from "node:fs/promises";
import {
  closeClean,
  gridCell,
  openSeeded,
  screenshot,
  seededDocument,
  useBrowserSession,
} from "./support.mjs";

const session = useBrowserSession();
// The page's clock starts at this local time and runs on; a build's time, as the screen shows
// it, reads "<time>" here once checked to be that day's.
const NOW = new Date(2027, 0, 4, 15, 42, 5);
const BUILT = "<time>";

function timesOf(text) {
  return text.replace(/2027-01-04 15:4\d:\d\d/g, BUILT);
}

function kitchen(materials = ["MDF"]) {
  const doc = seededDocument({
    activePage: "production",
    job: { customer: "Acme", name: "Kitchen", material: "MDF", sheet: "49 x 97", user: "" },
  });
  materials.forEach((material, index) => {
    Object.assign(doc.rows[index], {
      part: `Side ${index + 1}`,
      material,
      qty: "2",
      width: "24",
      length: "30",
    });
  });
  return doc;
}

const action = (page, label) => page.locator("#page-actions button", { hasText: label });
const nav = (page, name) => page.click(`#nav button[data-page="${name}"]`);
const stored = (page) => page.evaluate(() => JSON.parse(localStorage.getItem("kerfwise-v07")));
const open = (doc, options = {}) => openSeeded(session, doc, { time: NOW, ...options });

// What the top of the screen says: [state, heading, caption or null, state line or null].
async function topOf(page) {
  const text = async (id) =>
    (await page.locator(id).isHidden()) ? null : timesOf((await page.textContent(id)).trim());
  return [
    await page.getAttribute("#package-state", "data-state"),
    await text("#package-heading"),
    await text("#package-caption"),
    await text("#package-state-text"),
  ];
}

const current = [
  "current",
  "Ready for the CNC",
  "Acme - Kitchen is ready.",
  `Built ${BUILT} from the cut list and settings as they are now.`,
];
const staleBecause = (what) => [
  "stale",
  "Out of date",
  null,
  `${what} changed since this package was built on ${BUILT}. Regenerate to include the changes.`,
];

async function build(page) {
  await action(page, "Build CNC Files").click();
  await page.locator('#package-state[data-state="current"]').waitFor();
}

describe("the state of the package", () => {
  test("is told once at the top: current, or stale naming what changed, Regenerate beside it", async () => {
    const page = await open(kitchen());
    await nav(page, "package");
    await page.locator("#page-package.current").waitFor();
    assert.deepEqual(await topOf(page), [
      "none",
      "Ready for the CNC",
      "Generate the production package from the cut list.",
      null,
    ]);
    assert.equal(await page.textContent("#package-regenerate"), "Build CNC Files");
    await nav(page, "production");
    await build(page);
    assert.deepEqual(await topOf(page), current);
    assert.equal(await page.textContent("#package-regenerate"), "Regenerate");

    const setting = async (tab, edit) => {
      await nav(page, "settings");
      await page.click(`[data-tab="${tab}"]`);
      await edit();
    };
    // [what the screen names, the edit]
    const edits = [
      [
        "The cut list",
        () => nav(page, "production").then(() => gridCell(page, 0, "qty").fill("3")),
      ],
      [
        "The job details",
        async () => {
          await nav(page, "job");
          await page.fill("#job-name", "Kitchen 2");
          await page.click("#job-start");
        },
      ],
      [
        "The DXF output settings",
        () => setting("dxf", () => page.click('[data-toggle="includeDxfText"]')),
      ],
      [
        "The labels settings",
        () => setting("labels", () => page.selectOption("#setting-labelFormat", "length x width")),
      ],
    ];
    for (const [what, edit] of edits) {
      await edit();
      await nav(page, "package");
      // The screen may draw after the click returns; a state that never comes fails here.
      await page.locator('#package-state[data-state="stale"]').waitFor();
      assert.deepEqual(await topOf(page), staleBecause(what), what);
      await page.click("#package-regenerate");
      await page.locator('#package-state[data-state="current"]').waitFor();
    }
    assert.equal(await page.textContent("#package-caption"), "Acme - Kitchen 2 is ready.");
    assert.match((await stored(page)).generated.labels, /Job: Kitchen 2/);

    // Typing the same value back makes the stored package current again.
    await nav(page, "production");
    await gridCell(page, 0, "qty").fill("4");
    await gridCell(page, 0, "qty").fill("3");
    await nav(page, "package");
    assert.equal(await page.getAttribute("#package-state", "data-state"), "current");
    await closeClean(page);
  });

  test("a restart shows the state, the files and the marks it showed before", async () => {
    const page = await open(kitchen());
    await build(page);
    await page.reload();
    await page.locator("#page-package.current").waitFor();
    assert.deepEqual(await topOf(page), current);
    assert.deepEqual(await page.locator("#generated-files li").allTextContents(), [
      "Acme - Kitchen - MDF.dxf",
      "Acme - Kitchen - Labels.txt",
      "Acme - Kitchen - Report.txt",
    ]);
    assert.equal(await page.isHidden("#package-previews-stale"), true);

    await page.evaluate(() => {
      const doc = JSON.parse(localStorage.getItem("kerfwise-v07"));
      doc.rows[0].width = "25";
      doc.settings.dxfSpacing = "3";
      localStorage.setItem("kerfwise-v07", JSON.stringify(doc));
    });
    for (const when of ["after the edit", "after another restart"]) {
      await page.reload();
      await page.locator('#package-state[data-state="stale"]').waitFor();
      assert.deepEqual(
        await topOf(page),
        staleBecause("The cut list and the DXF output settings"),
        when,
      );
      // The pictures below are the old build's: greyed, each one marked.
      assert.equal(
        timesOf(await page.textContent("#package-previews-stale")),
        `Out of date: these are the files of the build of ${BUILT}, without the changes.`,
      );
      const mark = await page.evaluate(() => {
        const card = document.querySelector("#package-previews .dxf-preview");
        return {
          text: getComputedStyle(card, "::after").content,
          grey: getComputedStyle(card.parentElement).filter,
        };
      });
      assert.deepEqual(mark, { text: '"Out of date"', grey: "grayscale(1)" }, when);
      assert.equal(await page.locator("#generated-files li").count(), 3, when);
    }
    await closeClean(page);
  });

  test("stays in view at the top while a long package scrolls", async () => {
    const page = await open(kitchen(["MDF", "White Melamine", "Maple Plywood", "Rift White Oak"]));
    await build(page);
    await page.evaluate(() => window.scrollTo(0, document.body.scrollHeight));
    assert.ok(await page.evaluate(() => window.scrollY > 300), "the screen scrolls");
    const top = await page.locator("#package-state").boundingBox();
    assert.equal(Math.round(top.y), 0);
    const button = await page.locator("#package-regenerate").boundingBox();
    assert.ok(button.y >= 0 && button.y + button.height <= top.height, "Regenerate beside it");
    await screenshot(page, "package-state-scrolled");
    await closeClean(page);
  });

  test("a stale package delivered as it is still says it is stale; its labels do not print", async () => {
    const page = await open(kitchen());
    await build(page);
    await page.click("#print-labels");
    // Printed labels carry the build's time, so an old sheet can be told apart.
    assert.equal(
      timesOf(await page.textContent('.part-label[data-label="1"] .label-built')),
      `Built ${BUILT}`,
    );
    await page.click("#label-print-close");

    await nav(page, "production");
    await gridCell(page, 0, "qty").fill("3");
    await nav(page, "package");
    const download = page.waitForEvent("download");
    await page.click("#download-labels");
    const labels = await readFile(await (await download).path(), "utf8");
    // The stored package is delivered on purpose: two labels of Side, not three.
    assert.equal(labels.match(/\nSide 1\n/g).length, 2);
    await page.locator('#package-state[data-state="stale"]').waitFor();
    assert.deepEqual(await topOf(page), staleBecause("The cut list"));

    await page.click("#print-labels");
    await page.locator("#toast", { hasText: "The cut list changed since this package" }).waitFor();
    assert.equal(await page.locator("#label-print").isHidden(), true);
    await closeClean(page);
  });

  test("the sample job takes the replaced job's package off screen and out of reach", async () => {
    const page = await open(kitchen());
    await build(page);
    await nav(page, "job");
    await action(page, "Open Sample").click();
    await page.locator("#page-production.current").waitFor();
    assert.deepEqual((await stored(page)).generated, { dxf: {}, labels: "", report: "" });
    await nav(page, "package");
    assert.equal(
      await page.textContent("#package-caption"),
      "Generate the production package from the cut list.",
    );
    assert.deepEqual(await page.locator("#generated-files li").allTextContents(), [
      "No package generated yet.",
    ]);
    const downloads = [];
    page.on("download", (download) => downloads.push(download.suggestedFilename()));
    await page.click("#download-labels");
    await page.locator("#package-caption", { hasText: "Smith Kitchen is ready." }).waitFor();
    await page.waitForTimeout(300);
    assert.deepEqual(downloads, ["Sample Cabinet Shop - Smith Kitchen - Labels.txt"]);
    await closeClean(page);
  });

  test("names the DXF form and counts the pieces too small for a label", async () => {
    const doc = kitchen();
    doc.settings.dxfForCam = true;
    Object.assign(doc.rows[1], {
      part: "Plug",
      material: "MDF",
      qty: "3",
      width: "1",
      length: "1",
    });
    const page = await open(doc);
    await build(page);
    assert.match(await page.textContent("#package-dxf-form"), /^DXF for CAM: inches declared/);
    assert.equal(await page.textContent("#package-too-small"), "3 pieces too small for a label");
    await nav(page, "production");
    await gridCell(page, 1, "length").fill("12");
    await nav(page, "package");
    // The count is of the files on offer, which stay as built until regenerated.
    assert.equal(await page.textContent("#package-too-small"), "3 pieces too small for a label");
    await page.click("#package-regenerate");
    assert.equal(await page.isHidden("#package-too-small"), true, "the plugs now have labels");
    await closeClean(page);
  });
});
