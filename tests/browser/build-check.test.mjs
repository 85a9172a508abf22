// "Build CNC Files" names the rows that may not build as typed and builds them only when asked;
// a clean job builds at once.
import { describe, test } from "node:test";
import assert from "node:assert/strict";
import { buildPackage } from "../../src/engine/package.js";
import { restoreDocument } from "../../src/engine/job/persistence.js";
import {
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
const dialog = (page) => page.locator("#build-check");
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
  [{ width: "600mm", length: "30" }, "width", 'Width "600mm" is read as 600'],
  [
    { material: "<b>Walnut</b>", width: "12", length: "30" },
    "material",
    'Material "<b>Walnut</b>" is not in the materials list',
  ],
];

describe("Build CNC Files with doubtful rows", () => {
  test("marks each doubtful cell and names the rows in one dialog before building", async () => {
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
    await dialog(page).waitFor();
    assert.equal(
      await dialog(page).locator("#build-check-title").textContent(),
      "9 rows may not build as typed",
    );
    assert.deepEqual(await dialog(page).locator("li").allTextContents(), [
      'Row 2 Width "23 1/2 ft" is read as 23',
      "Row 3 Width -5 is negative",
      "Row 4 Length is empty but Qty is 2",
      "Row 5 is larger than its 49 x 97 sheet",
      "Row 6 Length 1000000 is over 1,000 in",
    ]);
    assert.equal(await dialog(page).locator("#build-check-more").textContent(), "and 4 more");
    await screenshot(page, "build-check");
    // Nothing was built while the question is open.
    assert.equal(Object.keys((await stored(page)).generated?.dxf ?? {}).length, 0);

    // Keyboard: the focus starts on Show First and Tab keeps it on the two buttons.
    assert.equal(await focused(page), "build-check-show");
    await page.keyboard.press("Tab");
    assert.equal(await focused(page), "build-check-anyway");
    await page.keyboard.press("Tab");
    assert.equal(await focused(page), "build-check-show");
    await page.keyboard.press("Escape");
    assert.equal(await dialog(page).count(), 0);
    assert.equal(Object.keys((await stored(page)).generated?.dxf ?? {}).length, 0);

    // Show First goes to the first doubtful cell.
    await action(page, "Build CNC Files").click();
    await dialog(page).waitFor();
    await page.keyboard.press("Enter");
    assert.equal(await dialog(page).count(), 0);
    assert.equal(await focused(page), "1:4");
    assert.match(await page.textContent("#selection-info"), /Selected Width/);

    // Build Anyway builds exactly what the cut list builds.
    await action(page, "Build CNC Files").click();
    await dialog(page).waitFor();
    await page.keyboard.press("Tab");
    await page.keyboard.press("Enter");
    await page.locator("#page-package.current").waitFor();
    const after = await stored(page);
    const expected = buildPackage(restoreDocument(after));
    const { dxf, labels, report } = after.generated;
    assert.deepEqual({ dxf, labels, report }, expected);
    assert.match(expected.labels, /\nSide\n23 1\/2 x 30\n/);
    await closeClean(page);
  });

  test("the dialog shows names as text, and a clean job builds without asking", async () => {
    const page = await openSeeded(session, jobWith([clean, doubtful.at(-1)[0]]));
    await action(page, "Build CNC Files").click();
    await dialog(page).waitFor();
    assert.equal(
      await dialog(page).locator("li").textContent(),
      'Row 2 Material "<b>Walnut</b>" is not in the materials list',
    );
    assert.equal(await dialog(page).locator("b").count(), 0);
    await page.click("#build-check-show");
    assert.equal(await focused(page), "1:1");
    await page.selectOption(`#sheet-body .cell[data-row="1"][data-col="1"]`, "MDF");
    assert.doesNotMatch(await gridCell(page, 1, "material").getAttribute("class"), /misread/);

    await action(page, "Build CNC Files").click();
    await page.locator("#page-package.current").waitFor();
    assert.equal(await dialog(page).count(), 0);
    await closeClean(page);
  });
});
