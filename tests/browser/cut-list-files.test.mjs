// Cut lists from and to spreadsheet files on the Production screen, and parts grouped by
// cabinet from the grid to the printed labels. The desktop program's file dialog is the fake
// bridge answering with a file's bytes.
import { describe, test } from "node:test";
import assert from "node:assert/strict";
import { readFile } from "node:fs/promises";
import * as XLSX from "../../src/vendor/sheetjs/xlsx.mjs";
import {
  closeClean,
  newPage,
  screenshot,
  seedStoredDocument,
  seededDocument,
  useBrowserSession,
} from "./support.mjs";

const session = useBrowserSession();

// A file as the desktop program answers a pick: its name and bytes.
function picked(fileName, bytes) {
  const buffer = Buffer.from(bytes);
  return { fileName, size: buffer.length, contentBase64: buffer.toString("base64") };
}

// A workbook of one sheet holding the given lines, empty ones included.
function workbook(lines) {
  const book = XLSX.utils.book_new();
  XLSX.utils.book_append_sheet(book, XLSX.utils.aoa_to_sheet(lines), "Kitchen");
  return new Uint8Array(XLSX.write(book, { type: "array", bookType: "xlsx" }));
}

// A kitchen kept in a spreadsheet: a title across the top, the header in another order than
// the grid's, a fraction, an empty line, and a column the grid has no place for.
const KITCHEN = workbook([
  ["Smith Kitchen"],
  [],
  ["Qty", "Part Name", "Length (in)", "Width (in)", "Cabinet", "Colour"],
  ["2", "Side", "34 1/2", "23 1/4", "B3 Sink Base", ""],
  [],
  ["1", "Bottom", "33", "23 1/4", "B3 Sink Base", ""],
  ["2", "Side", "30", "12", "U1 Upper", "red"],
  ["1", "Filler", "30", "3", "", ""],
]);

const action = (page, label) => page.locator("#page-actions button", { hasText: label });
const toast = (page) => page.locator("#toast");

function storedRows(page) {
  return page.evaluate(() => JSON.parse(localStorage.getItem("kerfwise-v07")).rows);
}

// The rows that hold a part, by the cells named.
async function parts(page, keys = ["cabinet", "part", "qty", "width", "length"]) {
  const rows = await storedRows(page);
  return rows
    .filter((row) => row.part !== "" || row.qty !== "")
    .map((row) => keys.map((key) => row[key] ?? ""));
}

const setAnswer = (page, name, value) =>
  page.evaluate(([n, v]) => (globalThis.__answers[n] = v), [name, value]);

// The fake bridge of support.mjs keeps its answers fixed; these tests change the picked file.
async function openProduction(settings = {}, rows = []) {
  const doc = seededDocument({
    activePage: "production",
    job: { customer: "Smith", name: "Kitchen", material: "MDF", sheet: "49 x 97", user: "" },
    settings,
  });
  rows.forEach((row, index) => Object.assign(doc.rows[index], row));
  const page = await newPage(session.browser);
  await page.addInitScript(() => {
    globalThis.__answers = {};
    globalThis.kerfwiseBridge = {
      invoke(name) {
        const answer = globalThis.__answers[name] ?? null;
        if (answer && typeof answer === "object" && "error" in answer) {
          return Promise.reject(answer.error);
        }
        return Promise.resolve(answer);
      },
    };
  });
  await seedStoredDocument(page, doc);
  await page.goto(session.server.url);
  await page.locator("#page-production.current").waitFor();
  return page;
}

async function importFile(page, fileName, bytes) {
  await setAnswer(page, "pick_spreadsheet_file", picked(fileName, bytes));
  await action(page, "Import Cut List").click();
}

describe("Import Cut List…", () => {
  test("rows come in by the header's names, and a second file is added or replaces them", async () => {
    const page = await openProduction({ groupByCabinet: true });
    await importFile(page, "smith.xlsx", KITCHEN);
    await toast(page).filter({ hasText: "Imported" }).waitFor();
    assert.equal(
      await toast(page).textContent(),
      "Imported 4 rows from smith.xlsx; replaced the cut list. Columns not used: Colour. 1 empty or title line skipped.",
    );
    const first = [
      ["B3 Sink Base", "Side", "2", "23 1/4", "34 1/2"],
      ["B3 Sink Base", "Bottom", "1", "23 1/4", "33"],
      ["U1 Upper", "Side", "2", "12", "30"],
      ["", "Filler", "1", "3", "30"],
    ];
    assert.deepEqual(await parts(page), first);
    // The grid shows them, the Cabinet column first.
    assert.equal(
      await page.locator('#sheet-body .cell[data-row="0"][data-col="0"]').inputValue(),
      "B3 Sink Base",
    );
    await screenshot(page, "import-message");

    // With rows in the grid the import asks; cancelling changes nothing.
    await importFile(page, "more.xlsx", KITCHEN);
    await page.locator("#cut-list-import:not([hidden])").waitFor();
    assert.match(
      await page.locator("#cut-list-import-text").textContent(),
      /^more\.xlsx: 4 rows found\. The cut list holds 4 rows/,
    );
    await page.click("#cut-list-import-cancel");
    assert.deepEqual(await parts(page), first);

    // Added below the last row, in one undo step.
    await importFile(page, "extra.csv", "Part,Width,Length\nShelf,11 1/4,29\n");
    await page.click("#cut-list-import-append");
    await toast(page).filter({ hasText: "added to the cut list" }).waitFor();
    assert.deepEqual(await parts(page), [...first, ["", "Shelf", "", "11 1/4", "29"]]);
    await page.keyboard.press("Control+Z");
    assert.deepEqual(await parts(page), first);

    await importFile(page, "extra.csv", "Part,Width,Length\nShelf,11 1/4,29\n");
    await page.click("#cut-list-import-replace");
    await toast(page).filter({ hasText: "replaced the cut list" }).waitFor();
    assert.deepEqual(await parts(page), [["", "Shelf", "", "11 1/4", "29"]]);
    await page.keyboard.press("Control+Z");
    assert.deepEqual(await parts(page), first);
    await closeClean(page);
  });

  test("a file that is not what its name says, or holds no cut list, changes nothing", async () => {
    const page = await openProduction({}, [{ part: "Kept", qty: "1", width: "10", length: "20" }]);
    const cases = [
      ["notes.xlsx", "just some text", /"notes\.xlsx"/],
      ["colours.csv", "Colour,Finish\nred,matt\n", /colours\.csv: No cut list found in that file/],
      ["empty.csv", "", /"empty\.csv" is empty/],
    ];
    for (const [fileName, content, said] of cases) {
      await importFile(page, fileName, content);
      await toast(page).filter({ hasText: said }).waitFor();
      assert.equal(await page.locator("#cut-list-import").isHidden(), true, fileName);
      assert.deepEqual(await parts(page, ["part"]), [["Kept"]], fileName);
    }
    await setAnswer(page, "pick_spreadsheet_file", { error: "The file is larger than 20 MB." });
    await action(page, "Import Cut List").click();
    await toast(page)
      .filter({ hasText: "Could not open the cut list: The file is larger" })
      .waitFor();
    await closeClean(page);
  });
});

describe("Export", () => {
  test("the grid written as .xlsx and imported again gives the same rows", async () => {
    const rows = [
      { cabinet: "B1", part: 'Side 3/4"', qty: "2", width: "23 1/2", length: "30", notes: "a, b" },
      {
        cabinet: "B1",
        part: "Door",
        type: "Door",
        qty: "1",
        width: "15",
        length: "28",
        front: "X",
        back: "X",
        left: "X",
        right: "X",
      },
      { part: "Toe Kick", qty: "1", width: "4.5", length: "600mm" },
    ];
    const page = await openProduction({ groupByCabinet: true }, rows);
    const before = await parts(page, [
      "cabinet",
      "part",
      "type",
      "qty",
      "width",
      "length",
      "front",
      "notes",
    ]);
    await action(page, "Export").click();
    const [download] = await Promise.all([
      page.waitForEvent("download"),
      page.click('#cut-list-export [data-export="xlsx"]'),
    ]);
    assert.equal(download.suggestedFilename(), "Smith - Kitchen - Cut List.xlsx");
    const bytes = await readFile(await download.path());
    await page.click("#cut-list-export-close");
    await importFile(page, "Smith - Kitchen - Cut List.xlsx", bytes);
    await page.click("#cut-list-import-replace");
    await toast(page).filter({ hasText: "Imported 3 rows" }).waitFor();
    assert.equal(
      await toast(page).textContent(),
      "Imported 3 rows from Smith - Kitchen - Cut List.xlsx; replaced the cut list.",
    );
    assert.deepEqual(
      await parts(page, ["cabinet", "part", "type", "qty", "width", "length", "front", "notes"]),
      before,
    );
    await closeClean(page);
  });

  test("the parts list per sheet asks for a package laid out on sheets", async () => {
    const page = await openProduction({}, [{ part: "Side", qty: "1", width: "10", length: "20" }]);
    await action(page, "Export").click();
    await page.click('#cut-list-export [data-export="parts"]');
    await toast(page).filter({ hasText: "laid out on sheets" }).waitFor();
    assert.match(
      await page.locator("#cut-list-export-note").textContent(),
      /Lay pieces out on sheets/,
    );
    await closeClean(page);
  });
});

describe("parts grouped by cabinet", () => {
  test("the Cabinet column stands between # and Part, and labels print by cabinet", async () => {
    const rows = [
      { cabinet: "U2 Upper", part: "Side", qty: "2", width: "12", length: "30" },
      { part: "Filler", qty: "1", width: "3", length: "30" },
      { cabinet: "B10 Drawer Base", part: "Bottom", qty: "1", width: "23", length: "33" },
      { cabinet: "U2 Upper", part: "Shelf", qty: "1", width: "11", length: "29" },
    ];
    const page = await openProduction({ groupByCabinet: true, labelOrder: "cabinet" }, rows);
    const heads = await page.locator("#sheet-head th").allTextContents();
    assert.deepEqual(
      heads.slice(0, 3).map((text) => text.toUpperCase()),
      ["#", "CABINET", "PART"],
    );
    // Typing into the Cabinet cell stores the row's cabinet.
    const cell = page.locator('#sheet-body .cell[data-row="1"][data-col="0"]');
    await cell.click();
    await cell.fill("B2 Sink Base");
    assert.equal((await storedRows(page))[1].cabinet, "B2 Sink Base");
    await screenshot(page, "cabinet-grid");

    await action(page, "Build CNC Files").click();
    await page.locator("#page-package.current").waitFor();
    await page.click("#print-labels");
    const labels = page.locator("#label-sheets .part-label");
    const order = await labels.evaluateAll((nodes) =>
      nodes.map((node) => [
        node.querySelector(".label-part").textContent,
        node.querySelector(".label-cabinet")?.textContent ?? "",
      ]),
    );
    // Each label keeps its row's part number.
    assert.deepEqual(order, [
      ["2 Filler", "B2 Sink Base"],
      ["3 Bottom", "B10 Drawer Base"],
      ["1-1 Side", "U2 Upper"],
      ["1-2 Side", "U2 Upper"],
      ["4 Shelf", "U2 Upper"],
    ]);
    await screenshot(page, "cabinet-labels");
    await page.click("#label-print-close");

    // Switched off, the column goes and the labels keep cut-list order without cabinets.
    await page.evaluate(() => {
      const doc = JSON.parse(localStorage.getItem("kerfwise-v07"));
      doc.settings.groupByCabinet = false;
      localStorage.setItem("kerfwise-v07", JSON.stringify(doc));
    });
    await page.reload();
    await page.locator('#nav button[data-page="production"]').click();
    const plain = await page.locator("#sheet-head th").allTextContents();
    assert.equal(plain[1].toUpperCase(), "PART");
    assert.equal(plain.length, 12);
    await closeClean(page);
  });
});
