// What the grid reads from typed numbers, shown where it is typed: a cell whose text is not
// read whole is marked with a tooltip, and the Shop Summary counts those rows.
import { describe, test } from "node:test";
import assert from "node:assert/strict";
import { closeClean, gridCell, openSeeded, seededDocument, useBrowserSession } from "./support.mjs";

const session = useBrowserSession();

function jobWith(rows, settings = {}) {
  const doc = seededDocument({ activePage: "production", settings });
  rows.forEach((cells, index) => Object.assign(doc.rows[index], cells));
  return doc;
}

const status = (page) => page.locator("#production-status");

describe("cells not read as typed", () => {
  test("are marked with how they are read, and the summary counts their rows", async () => {
    const doc = jobWith([
      { part: "Door", qty: "2", width: "23 1/2", length: "30" },
      { part: "Shelf", qty: "2.5", width: "abc", length: "20" },
      { part: "Back", qty: "1", width: "10", length: "20" },
    ]);
    const page = await openSeeded(session, doc);
    const cases = [
      [
        0,
        "width",
        "Read as 23. Turn on Fractions on the General tab of Settings to read 23 1/2 as 23.5.",
      ],
      [1, "qty", "Read as 2."],
      [1, "width", "Read as 0: this row makes no pieces."],
    ];
    for (const [row, key, tooltip] of cases) {
      const control = gridCell(page, row, key);
      assert.match(await control.getAttribute("class"), /\bmisread\b/, `${key} ${row}`);
      assert.equal(await control.getAttribute("title"), tooltip);
    }
    for (const key of ["qty", "width", "length"]) {
      assert.doesNotMatch(await gridCell(page, 2, key).getAttribute("class"), /misread/);
    }
    assert.equal(await page.textContent("#stat-pieces"), "3");
    assert.match(await status(page).getAttribute("class"), /waiting/);
    assert.equal(
      await status(page).locator("strong").textContent(),
      "2 rows are not read as typed.",
    );

    await gridCell(page, 0, "width").fill("23.5");
    assert.doesNotMatch(await gridCell(page, 0, "width").getAttribute("class"), /misread/);
    assert.equal(await gridCell(page, 0, "width").getAttribute("title"), null);
    assert.equal(await status(page).locator("strong").textContent(), "1 row is not read as typed.");

    await gridCell(page, 1, "qty").fill("2");
    await gridCell(page, 1, "width").fill("12");
    assert.equal(await status(page).locator("strong").textContent(), "Ready.");
    assert.equal(await page.textContent("#stat-pieces"), "5");
    await closeClean(page);
  });
});
