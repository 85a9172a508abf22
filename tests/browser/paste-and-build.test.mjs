// A cut list copied from a spreadsheet, as a shop keeps it: a header row in its own column
// order, sizes with fractions and inch marks, cells the spreadsheet quoted. It pastes into the
// right columns, one undo takes it back, and the build names the one row that really is wrong.
import { describe, test } from "node:test";
import assert from "node:assert/strict";
import { buildPackage } from "../../src/engine/package.js";
import { restoreDocument } from "../../src/engine/job/persistence.js";
import {
  gridCell,
  newPage,
  seedStoredDocument,
  seededDocument,
  useBrowserSession,
} from "./support.mjs";

const session = useBrowserSession();

// A cell as a spreadsheet copies it: quoted when it holds a tab, a line break or a quote.
const copied = (text) => (/[\t\n"]/.test(text) ? `"${text.replace(/"/g, '""')}"` : text);

const materials = ["White Melamine", "Maple Plywood", "MDF"];
const widths = [
  ["23 1/2", 23.5],
  ["23-1/2", 23.5],
  ['33 1/4"', 33.25],
  ["11 7/8 in", 11.875],
  ["14.75", 14.75],
  ['1/2"', 0.5],
  ["23-1/2 in", 23.5],
  ["12", 12],
];
const lengths = [
  ["30", 30],
  ["34 3/4", 34.75],
  ['96"', 96],
  ["29 15/16", 29.9375],
  ["30.5 in", 30.5],
];
const wrongRow = 27;

// Forty rows: the cells as typed in the spreadsheet and the sizes they mean.
const list = Array.from({ length: 40 }, (_, i) => {
  const [width, widthValue] = widths[i % widths.length];
  const [length, lengthValue] = lengths[i % lengths.length];
  const part = i % 9 === 4 ? `${12 + i}" Filler` : `Cabinet ${Math.floor(i / 4) + 1} Part ${i + 1}`;
  let notes = "";
  if (i % 6 === 1) notes = "Grain up\nShow side out";
  else if (i % 6 === 3) notes = 'Hinge side: left\t(32 mm "system")';
  return {
    part,
    material: materials[i % materials.length],
    qty: String((i % 3) + 1),
    width: i === wrongRow ? "600mm" : width,
    length,
    front: i % 2 === 0 ? "X" : "",
    notes,
    widthValue: i === wrongRow ? 600 : widthValue,
    lengthValue,
  };
});

// The spreadsheet's columns: Qty first, names in other words and cases, and one column the
// grid does not have.
const header = ["QTY", "Part Name", "Notes", "Color", "W", "L", "Material", "Front Edge"];
const cellsOf = (row) => [
  row.qty,
  row.part,
  row.notes,
  "Natural",
  row.width,
  row.length,
  row.material,
  row.front,
];
const clipboard =
  [header, ...list.map(cellsOf)].map((cells) => cells.map(copied).join("\t")).join("\r\n") + "\r\n";

const storedDocument = (page) =>
  page.evaluate(() => JSON.parse(localStorage.getItem("kerfwise-v07")));

describe("a 40-row list from a spreadsheet", () => {
  test("pastes into the right columns, undoes in one step and builds the right sizes", async () => {
    const page = await newPage(session.browser);
    await page.context().grantPermissions(["clipboard-read", "clipboard-write"]);
    await seedStoredDocument(
      page,
      seededDocument({
        activePage: "production",
        job: { customer: "Smith", name: "Kitchen", material: "White Melamine", sheet: "49 x 97" },
      }),
    );
    await page.goto(session.server.url);
    await page.locator("#page-production.current").waitFor();
    const before = (await storedDocument(page)).rows;

    await page.evaluate((text) => navigator.clipboard.writeText(text), clipboard);
    // Pasted from the Width cell: the names, not the start column, place the values.
    await gridCell(page, 0, "width").click();
    await page.keyboard.press("Control+V");
    await page
      .locator("#toast.show", {
        hasText:
          "Pasted from Excel by column names (Qty, Part, Notes, Width, Length, Material, Front); the name line was not pasted. Not pasted: Color.",
      })
      .waitFor();
    const pasted = (await storedDocument(page)).rows;
    assert.equal(pasted.length, 40);
    list.forEach((want, i) => {
      const row = pasted[i];
      assert.deepEqual(
        [row.part, row.material, row.qty, row.width, row.length, row.front, row.notes],
        [want.part, want.material, want.qty, want.width, want.length, want.front, want.notes],
        `row ${i + 1}`,
      );
      assert.deepEqual([row.type, row.back, row.left, row.right], ["", "", "", ""]);
    });
    // Only the wrong row is marked.
    const marked = await page
      .locator("#sheet-body .cell.misread")
      .evaluateAll((cells) => cells.map((cell) => `${cell.dataset.row}:${cell.dataset.col}`));
    assert.deepEqual(marked, [`${wrongRow}:4`]);

    await page.keyboard.press("Control+Z");
    assert.deepEqual((await storedDocument(page)).rows, before);
    await page.keyboard.press("Control+Y");
    assert.deepEqual((await storedDocument(page)).rows, pasted);

    await page.locator("#page-actions button", { hasText: "Build CNC Files" }).click();
    const dialog = page.locator("#build-check");
    await dialog.waitFor();
    assert.equal(await dialog.locator("h2").textContent(), "1 row may not build as typed");
    assert.deepEqual(await dialog.locator("li").allTextContents(), [
      `Row ${wrongRow + 1} Width "600mm" is read as 600`,
    ]);
    await page.click("#build-check-anyway");
    await page.locator("#page-package.current").waitFor();

    const doc = await storedDocument(page);
    const { dxf, labels, report } = doc.generated;
    assert.deepEqual({ dxf, labels, report }, buildPackage(restoreDocument(doc)));
    // Every size as meant: the rectangles are those of the sizes typed as plain decimals, and
    // each label prints the size as it was typed, piece by piece in row order.
    const decimals = restoreDocument(doc);
    decimals.rows.forEach((row, i) => {
      row.width = String(list[i].widthValue);
      row.length = String(list[i].lengthValue);
    });
    const meant = buildPackage(decimals);
    assert.deepEqual(Object.keys(doc.generated.dxf), Object.keys(meant.dxf));
    for (const [name, text] of Object.entries(doc.generated.dxf)) {
      assert.deepEqual(rectangles(text), rectangles(meant.dxf[name]), name);
    }
    const pieces = list.flatMap((row) => Array(Number(row.qty)).fill(row));
    assert.deepEqual(
      doc.generated.labels.match(/^-?[\d][\d /.]* x [\d /.]+$/gm),
      pieces.map((row) => `${printed(row.width)} x ${printed(row.length)}`),
    );
    assert.deepEqual(page.problems, []);
    await page.context().close();
  });
});

const rectangles = (dxf) => dxf.split("\n0\n").filter((entity) => entity.startsWith("LINE"));

// A size as labels print it: a typed fraction as the fraction, a decimal by its number.
function printed(text) {
  const bare = text.replace(/\s*(?:"|in)$/, "");
  return bare.includes("/") ? bare.replace("-", " ") : String(Number.parseFloat(bare));
}
