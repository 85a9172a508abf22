// "Build CNC Files" names every cell that may not build as typed, or every row that refuses
// the build, in a panel that stays until dismissed: "Show" goes to the cell, the grid marks
// the rows, a fixed row says so, sizes in the other unit convert in one undo step. A clean job
// builds at once.
import { describe, test } from "node:test";
import assert from "node:assert/strict";
import { buildPackage } from "../../src/engine/package.js";
import { restoreDocument } from "../../src/engine/job/persistence.js";
import {
  bridgeCalls,
  closeClean,
  gridCell,
  openSeeded,
  screenshot,
  seededDocument,
  useBrowserSession,
} from "./support.mjs";

const session = useBrowserSession();
const action = (page, label) => page.locator("#page-actions button", { hasText: label });
const stored = (page) => page.evaluate(() => JSON.parse(localStorage.getItem("kerfwise-v07")));
const panel = (page) => page.locator("#build-panel");
const lines = (page) => panel(page).locator("li > span:first-child").allTextContents();
const markedRows = (page) =>
  page
    .locator("#sheet-body tr.build-stop .row-number")
    .evaluateAll((cells) => cells.map((cell) => Number(cell.textContent) - 1));
const focused = (page) =>
  page.evaluate(() => {
    const element = document.activeElement;
    return element.id || `${element.dataset.row}:${element.dataset.col}`;
  });

function jobWith(rows) {
  const doc = seededDocument({
    activePage: "production",
    job: { customer: "Acme", name: "Kitchen", material: "MDF", sheet: "49 x 97", user: "" },
  });
  rows.forEach((cells, index) => {
    Object.assign(doc.rows[index], { part: "Side", material: "MDF", qty: "1" }, cells);
  });
  return doc;
}

const clean = { width: "23 1/2", length: '30"' };
// Each kind of doubtful row, a cell its mark is on and that cell's tooltip.
const doubtful = [
  [{ width: "23 1/2 ft", length: "30" }, "width", 'Width "23 1/2 ft" is read as 23'],
  [{ width: "-5", length: "10" }, "width", "Width -5 is negative"],
  [{ qty: "2", width: "12", length: "" }, "length", "Length is empty but Qty is 2"],
  [{ width: "50", length: "98" }, "length", "This part is larger than its 49 x 97 sheet"],
  [{ width: "12", length: "1000000" }, "length", "Length 1000000 is over 1,000 in"],
  [{ qty: "two", width: "12", length: "30" }, "qty", 'Qty "two" is read as 1'],
  [{ qty: "1.5", width: "12", length: "30" }, "qty", 'Qty "1.5" is read as 1'],
  [
    { material: "<b>Walnut</b>", width: "12", length: "30" },
    "material",
    'Material "<b>Walnut</b>" is not in the materials list',
  ],
];

describe("Build CNC Files with doubtful rows", () => {
  test("marks each doubtful cell and lists every doubt in a panel that stays", async () => {
    const doc = jobWith([clean, ...doubtful.map(([cells]) => cells)]);
    const page = await openSeeded(session, doc);
    for (const [index, [, key, reason]] of doubtful.entries()) {
      const cell = gridCell(page, index + 1, key);
      assert.match(await cell.getAttribute("class"), /\bmisread\b/, reason);
      assert.equal(await cell.getAttribute("title"), `${reason}.`);
    }
    for (const key of ["qty", "width", "length", "material"]) {
      assert.doesNotMatch(await gridCell(page, 0, key).getAttribute("class"), /misread/);
    }

    await action(page, "Build CNC Files").click();
    await panel(page).waitFor();
    assert.equal(
      await panel(page).locator("#build-panel-title").textContent(),
      "8 rows may not build as typed",
    );
    // Every row, not only the first few, each with its reason.
    assert.deepEqual(
      await lines(page),
      doubtful.map(([, , reason], index) =>
        reason.startsWith("This part ")
          ? `Row ${index + 2} ${reason.slice("This part ".length)}`
          : `Row ${index + 2} ${reason}`,
      ),
    );
    assert.deepEqual(await markedRows(page), [1, 2, 3, 4, 5, 6, 7, 8]);
    await screenshot(page, "build-panel");
    // Nothing was built, and the panel stays while the user moves about.
    assert.equal(Object.keys((await stored(page)).generated?.dxf ?? {}).length, 0);
    // The keyboard is in the panel, on its first Show.
    assert.equal(await page.evaluate(() => document.activeElement.textContent), "Show");
    await page.click('#nav button[data-page="home"]');
    await page.click('#nav button[data-page="production"]');
    assert.equal(await panel(page).isVisible(), true);

    // Show goes to the cell of its line; the panel stays.
    await panel(page).locator("li").nth(2).getByRole("button", { name: "Show" }).click();
    assert.equal(await focused(page), "3:5");
    assert.match(await page.textContent("#selection-info"), /Selected Length/);
    assert.equal(await panel(page).isVisible(), true);

    // A fixed row says so and loses its mark; the others keep theirs.
    await gridCell(page, 3, "length").fill("30");
    await panel(page).locator("li.fixed").waitFor();
    assert.deepEqual(await panel(page).locator("li.fixed > span:first-child").allTextContents(), [
      "Row 4 Length is empty but Qty is 2",
    ]);
    assert.deepEqual(await markedRows(page), [1, 2, 4, 5, 6, 7, 8]);

    // Escape in the panel dismisses it and clears the marks, not the doubts' own.
    await panel(page).locator("#build-panel-dismiss").focus();
    await page.keyboard.press("Escape");
    assert.equal(await panel(page).isHidden(), true);
    assert.deepEqual(await markedRows(page), []);
    assert.match(await gridCell(page, 1, "width").getAttribute("class"), /\bmisread\b/);

    // Build Anyway builds exactly what the cut list builds, and the panel goes.
    await action(page, "Build CNC Files").click();
    await panel(page).waitFor();
    await page.click("#build-panel-anyway");
    await page.locator("#page-package.current").waitFor();
    assert.equal(await panel(page).isHidden(), true);
    const after = await stored(page);
    const expected = buildPackage(restoreDocument(after));
    const { dxf, labels, report } = after.generated;
    assert.deepEqual({ dxf, labels, report }, expected);
    assert.match(expected.labels, /\nSide\n23 1\/2 x 30\n/);
    await closeClean(page);
  });

  test("the panel shows names as text, and a clean job builds without asking", async () => {
    const page = await openSeeded(session, jobWith([clean, doubtful.at(-1)[0]]));
    await action(page, "Build CNC Files").click();
    await panel(page).waitFor();
    assert.deepEqual(await lines(page), [
      'Row 2 Material "<b>Walnut</b>" is not in the materials list',
    ]);
    assert.equal(await panel(page).locator("b").count(), 0);
    await panel(page).getByRole("button", { name: "Show" }).click();
    assert.equal(await focused(page), "1:1");
    await page.selectOption(`#sheet-body .cell[data-row="1"][data-col="1"]`, "MDF");
    assert.doesNotMatch(await gridCell(page, 1, "material").getAttribute("class"), /misread/);

    await action(page, "Build CNC Files").click();
    await page.locator("#page-package.current").waitFor();
    assert.equal(await panel(page).isHidden(), true);
    await closeClean(page);
  });

  test("sizes in the other unit convert from the panel, each action one undo step", async () => {
    const doc = jobWith([
      { width: "600mm", length: "30" },
      clean,
      { width: "12", length: "762 mm" },
      { width: "300 mm", length: "30" },
    ]);
    const page = await openSeeded(session, doc);
    await action(page, "Build CNC Files").click();
    await panel(page).waitFor();
    assert.deepEqual(await lines(page), [
      'Row 1 Width "600mm" is in millimetres but the job is in inches: read as 600 in (600 mm is 23 5/8 in)',
      'Row 3 Length "762 mm" is in millimetres but the job is in inches: read as 762 in (762 mm is 30 in)',
      'Row 4 Width "300 mm" is in millimetres but the job is in inches: read as 300 in (300 mm is 11 13/16 in)',
    ]);
    const convertButton = (label) => panel(page).getByRole("button", { name: label });
    assert.equal(await convertButton("Convert 3 sizes to inches").count(), 1);

    // A cell typed again converts to what it says now, even before the panel has looked again.
    await gridCell(page, 2, "length").fill("254mm");
    await convertButton("Convert to 30").click();
    const cells = async () => {
      const rows = (await stored(page)).rows;
      return [rows[0].width, rows[2].length, rows[3].width];
    };
    assert.deepEqual(await cells(), ["600mm", "10", "300 mm"]);

    await convertButton("Convert 2 sizes to inches").click();
    assert.deepEqual(await cells(), ["23 5/8", "10", "11 13/16"]);
    assert.equal(await panel(page).locator("li.fixed").count(), 3);
    assert.equal(await panel(page).locator("p").textContent(), "Everything listed is fixed.");
    assert.deepEqual(await markedRows(page), []);

    // One Ctrl+Z puts both cells of Convert all back as typed; Ctrl+Y converts them again.
    await page.keyboard.press("Control+Z");
    assert.deepEqual(await cells(), ["600mm", "10", "300 mm"]);
    await page.keyboard.press("Control+Y");
    assert.deepEqual(await cells(), ["23 5/8", "10", "11 13/16"]);
    await closeClean(page);
  });
});

describe("a refused build", () => {
  test("names every row that does not fit, stays after its notice and marks the rows", async () => {
    const doc = jobWith([
      { part: "Gable", width: "30", length: "96.5" },
      clean,
      { part: "Top", width: "48.5", length: "96.5" },
    ]);
    doc.settings.sheetLayouts = true;
    const page = await openSeeded(session, doc, { bridge: {} });
    await action(page, "Build CNC Files").click();
    await panel(page).waitFor();
    const refusal = (row, part, size) =>
      `Row ${row} (${part} ${size}) does not fit on a MDF sheet: the usable size is 48 x 96 after the 0.5 trim.`;
    assert.equal(await panel(page).locator("h2").textContent(), "No package was made");
    assert.deepEqual(await lines(page), [
      refusal(1, "Gable", "30 x 96.5"),
      refusal(3, "Top", "48.5 x 96.5"),
    ]);
    assert.equal(
      await page.textContent("#toast"),
      `${refusal(1, "Gable", "30 x 96.5")} No package was made.`,
    );
    // The notice goes; the panel and the marks stay.
    await page.waitForFunction(() => !document.querySelector("#toast")?.classList.contains("show"));
    assert.equal(await panel(page).isVisible(), true);
    assert.deepEqual(await markedRows(page), [0, 2]);
    // Marked as named by the panel, not as misread: the cells read as typed.
    const topWidth = await gridCell(page, 2, "width").getAttribute("class");
    assert.match(topWidth, /\bbuild-stop\b/);
    assert.doesNotMatch(topWidth, /\bmisread\b/);
    assert.equal(
      await gridCell(page, 2, "width").getAttribute("title"),
      refusal(3, "Top", "48.5 x 96.5"),
    );
    assert.deepEqual(await bridgeCalls(page), []);

    await panel(page).locator("li").nth(1).getByRole("button", { name: "Show" }).click();
    assert.equal(await focused(page), "2:4");
    // Turned, 48.5 x 40 fits.
    await gridCell(page, 2, "length").fill("40");
    await panel(page).locator("li.fixed").waitFor();
    assert.deepEqual(await markedRows(page), [0]);
    await page.click("#build-panel-dismiss");
    assert.equal(await panel(page).isHidden(), true);
    assert.deepEqual(await markedRows(page), []);
    assert.equal(await gridCell(page, 0, "width").getAttribute("title"), null);
    await closeClean(page);
  });
});
