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
    const doc = jobWith(
      [
        { part: "Door", qty: "2", width: "23 1/2", length: "30" },
        { part: "Shelf", qty: "2.5", width: "abc", length: "20" },
        { part: "Back", qty: "1", width: "10", length: "20" },
      ],
      { fractionInput: false },
    );
    const page = await openSeeded(session, doc);
    const cases = [
      [
        0,
        "width",
        'Width "23 1/2" is read as 23. Turn on Fractions in sizes on the General tab of Settings to read 23 1/2 as 23.5.',
      ],
      [1, "qty", 'Qty "2.5" is read as 2.'],
      [1, "width", 'Width "abc" is read as 0. This row makes no pieces.'],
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

describe("the fractions switch on the General tab", () => {
  test("reads 23 1/2, 23-1/2 and 1/2 as sizes everywhere once on, and is kept", async () => {
    const doc = jobWith(
      [
        { part: "Side", qty: "12", width: "23 1/2", length: "30", left: "X", right: "X" },
        { part: "Top", qty: "12", width: "23-1/2", length: "30", left: "X", right: "X" },
        { part: "Shim", qty: "12", width: "1/2", length: "12", left: "X", right: "X" },
      ],
      { fractionInput: false },
    );
    const page = await openSeeded(session, doc);
    // Off: 24 times 23 + 23 + 1 inches of banding.
    assert.equal(await page.textContent("#stat-banding"), "94.0 LF");
    assert.equal(
      await status(page).locator("strong").textContent(),
      "3 rows are not read as typed.",
    );

    await page.locator("#nav button", { hasText: "Settings" }).click();
    const toggle = page.locator('[data-toggle="fractionInput"]');
    assert.equal(await toggle.getAttribute("aria-checked"), "false");
    assert.equal(await page.textContent("#switch-label-fractionInput"), "Fractions in sizes");
    await toggle.click();
    assert.equal(await toggle.getAttribute("aria-checked"), "true");
    const stored = await page.evaluate(() => JSON.parse(localStorage.getItem("kerfwise-v07")));
    assert.equal(stored.settings.fractionInput, true);

    await page.locator("#nav button", { hasText: "Production" }).click();
    for (const row of [0, 1, 2]) {
      assert.doesNotMatch(await gridCell(page, row, "width").getAttribute("class"), /misread/);
    }
    // On: 24 times 23.5 + 23.5 + 0.5 inches.
    assert.equal(await page.textContent("#stat-banding"), "95.0 LF");
    assert.equal(await status(page).locator("strong").textContent(), "Ready.");
    await closeClean(page);
  });
});
