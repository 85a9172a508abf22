// The cut-list grid as a user drives it in Chromium: real key presses, mouse drags on cells
// and on the fill handle, the system clipboard with permissions granted, the context menu and
// undo after every kind of change.
import { describe, test } from "node:test";
import assert from "node:assert/strict";
import { newPage, seedStoredDocument, useBrowserSession } from "./support.mjs";
import { cutListRow } from "../support/fixtures.mjs";

const session = useBrowserSession();

const keys = ["part", "material", "type", "qty", "width", "length"];
const edges = ["front", "back", "left", "right"];
const col = Object.fromEntries([...keys, ...edges, "notes"].map((key, i) => [key, i]));

const blankRow = () =>
  cutListRow({ part: "", material: "White Melamine", qty: "", width: "", length: "" });
const blankRows = (count) => Array.from({ length: count }, blankRow);

// Opens the production screen on a stored job; `rows` replaces the first rows of 28 blank ones.
async function openGrid({ rows = [], count = 28, settings = {} } = {}) {
  const page = await newPage(session.browser);
  await page.context().grantPermissions(["clipboard-read", "clipboard-write"]);
  const all = blankRows(Math.max(count, rows.length));
  rows.forEach((row, i) => Object.assign(all[i], row));
  const doc = {
    activePage: "production",
    job: { customer: "Acme", name: "Kitchen", material: "White Melamine", sheet: "49 x 97" },
    rows: all,
    settings: { setupComplete: true, ...settings },
  };
  await seedStoredDocument(page, doc);
  await page.goto(session.server.url);
  await page.locator("#page-production.current").waitFor();
  return page;
}

async function close(page) {
  assert.deepEqual(page.problems, []);
  await page.context().close();
}

const cell = (page, row, column) =>
  page.locator(`#sheet-body .cell[data-row="${row}"][data-col="${column}"]`);

const storedRows = (page) =>
  page.evaluate(() => JSON.parse(localStorage.getItem("kerfwise-v07")).rows);

const focused = (page) =>
  page.evaluate(() => {
    const control = document.activeElement;
    return control?.dataset?.row === undefined
      ? null
      : [Number(control.dataset.row), Number(control.dataset.col)];
  });

const selectionInfo = (page) => page.textContent("#selection-info");

const noticeShown = (page, text) => page.locator("#toast.show", { hasText: text }).waitFor();

async function clickCell(page, row, column, options) {
  await cell(page, row, column).click(options);
}

async function center(page, row, column) {
  const box = await cell(page, row, column).boundingBox();
  return { x: box.x + box.width / 2, y: box.y + box.height / 2 };
}

async function dragCells(page, from, to) {
  const start = await center(page, ...from);
  await page.mouse.move(start.x, start.y);
  await page.mouse.down();
  const end = await center(page, ...to);
  await page.mouse.move(end.x, end.y, { steps: 5 });
  await page.mouse.up();
}

async function writeClipboard(page, text) {
  await page.evaluate((value) => navigator.clipboard.writeText(value), text);
}

const edgeMarks = (row) => edges.map((key) => row[key]).join(",");

describe("moving with the keyboard", () => {
  test("Tab, Enter and the arrows move, wrap, extend and grow the grid", async () => {
    const page = await openGrid({ rows: [{ part: "abc", type: "Door" }] });
    const cases = [
      // [start cell, keys, focused cell after, selection text after]
      [[0, col.notes], ["Tab"], [1, col.part], "Selected Part"],
      [[0, col.part], ["Shift+Tab"], [0, col.notes], "Selected Notes"],
      [[2, col.width], ["Tab", "Tab", "Tab", "Tab", "Tab", "Tab", "Enter"], [3, col.width], null],
      [
        [5, col.qty],
        ["Shift+ArrowDown", "Shift+ArrowDown"],
        [7, col.qty],
        "Selected 3 rows x 1 columns",
      ],
      [[5, col.qty], ["Shift+Enter"], [4, col.qty], "Selected Qty"],
      [[0, col.part], ["ArrowRight", "ArrowRight"], [0, col.material], "Selected Material"],
      [[0, col.part], ["ArrowRight"], [0, col.part], null],
      [[0, col.qty], ["Shift+Tab", "ArrowLeft"], [0, col.material], null],
      [[0, col.qty], ["Shift+Tab", "ArrowDown", "ArrowUp", "ArrowUp"], [0, col.type], null],
      [
        [0, col.qty],
        ["Shift+Tab", "Shift+ArrowRight", "Shift+ArrowDown"],
        [1, col.qty],
        "Selected 2 rows x 2 columns",
      ],
    ];
    // Drop-downs are reached with keys: a click opens their list.
    for (const [[row, column], presses, want, text] of cases) {
      await clickCell(page, row, column);
      for (const key of presses) await page.keyboard.press(key);
      assert.deepEqual(await focused(page), want, presses.join(" "));
      if (text) assert.equal(await selectionInfo(page), text, presses.join(" "));
    }
    // Drop-downs never changed their entry on the arrow keys.
    assert.equal(await cell(page, 0, col.type).inputValue(), "Door");
    assert.equal(await cell(page, 1, col.type).inputValue(), "");

    await clickCell(page, 27, col.length);
    await page.keyboard.press("Enter");
    assert.equal(await page.locator("#sheet-body tr").count(), 38);
    assert.deepEqual(await focused(page), [28, col.length]);
    assert.equal((await storedRows(page)).length, 38);
    await close(page);
  });

  test("spreadsheet keys: Shift+Arrow from a highlighted cell, Ctrl jumps, pages and F2", async () => {
    const parts = Array.from({ length: 6 }, (_, i) => ({
      part: `P${i}`,
      qty: "2",
      width: "10",
      length: "20",
    }));
    const page = await openGrid({ rows: parts, count: 40 });
    const cases = [
      // [start cell, keys, focused cell after, selection text after]
      [[0, col.width], ["Shift+ArrowRight"], [0, col.length], "Selected 1 rows x 2 columns"],
      [[1, col.length], ["Shift+ArrowLeft"], [1, col.width], "Selected 1 rows x 2 columns"],
      [[0, col.part], ["Control+ArrowDown"], [5, col.part], "Selected Part"],
      [[5, col.part], ["Control+ArrowDown"], [39, col.part], null],
      [[39, col.part], ["Control+ArrowUp"], [5, col.part], null],
      [[3, col.width], ["Control+Shift+ArrowUp"], [0, col.width], "Selected 4 rows x 1 columns"],
      [[0, col.part], ["Control+ArrowRight", "Control+ArrowRight"], [0, col.qty], null],
      [[20, col.qty], ["Control+Home"], [0, col.qty], null],
      [[2, col.qty], ["Control+End"], [39, col.qty], null],
      [[2, col.qty], ["PageDown", "PageUp"], [2, col.qty], null],
      [[38, col.qty], ["PageDown"], [39, col.qty], null],
    ];
    for (const [[row, column], presses, want, text] of cases) {
      await clickCell(page, row, column);
      for (const key of presses) await page.keyboard.press(key);
      assert.deepEqual(await focused(page), want, presses.join(" "));
      if (text) assert.equal(await selectionInfo(page), text, presses.join(" "));
    }
    // A page is more than one row and never grows the grid.
    await clickCell(page, 0, col.qty);
    await page.keyboard.press("PageDown");
    const [paged] = await focused(page);
    assert.ok(paged > 3 && paged < 39, `Page Down went to row ${paged}`);
    assert.equal((await storedRows(page)).length, 40);

    // F2 edits the text: the caret starts at its end and the arrows stay inside the cell
    // until Enter.
    await clickCell(page, 1, col.part);
    await page.keyboard.press("F2");
    await page.keyboard.type("x");
    for (const key of ["ArrowLeft", "ArrowLeft", "y", "ArrowRight", "ArrowRight", "ArrowRight"]) {
      await page.keyboard.press(key);
    }
    assert.deepEqual(await focused(page), [1, col.part]);
    await page.keyboard.press("Escape");
    await page.keyboard.press("Enter");
    assert.deepEqual(await focused(page), [2, col.part]);
    assert.equal((await storedRows(page))[1].part, "Py1x");
    await close(page);
  });

  test("the focused cell is never hidden under the sticky header or the sticky columns", async () => {
    const page = await openGrid({ count: 80 });
    await clickCell(page, 0, col.notes);
    for (let i = 0; i < 40; i += 1) await page.keyboard.press("ArrowDown");
    for (let i = 0; i < 20; i += 1) await page.keyboard.press("ArrowUp");
    const visible = () =>
      page.evaluate(() => {
        const control = document.activeElement;
        const box = control.getBoundingClientRect();
        const wrap = document.getElementById("sheet-wrap").getBoundingClientRect();
        const header = document.getElementById("sheet-head").getBoundingClientRect();
        const part = document.querySelector("#sheet-head th.sticky-col").getBoundingClientRect();
        const inside = box.top >= header.bottom - 1 && box.bottom <= wrap.bottom + 1;
        const sticky = control.parentElement.classList.contains("sticky-col");
        return inside && (sticky || box.left >= part.right - 1) && box.right <= wrap.right + 1;
      });
    assert.equal(await visible(), true);
    for (let i = 0; i < 10; i += 1) await page.keyboard.press("Shift+Tab");
    assert.deepEqual(await focused(page), [20, col.part]);
    await page.keyboard.press("ArrowRight");
    assert.equal(await visible(), true);
    // The Part column stays beside the row numbers while the grid is scrolled right.
    await page.evaluate(() => (document.getElementById("sheet-wrap").scrollLeft = 400));
    const partLeft = await cell(page, 20, col.part).evaluate((c) => c.getBoundingClientRect().left);
    const wrapLeft = await page.evaluate(
      () => document.getElementById("sheet-wrap").getBoundingClientRect().left,
    );
    assert.ok(partLeft - wrapLeft < 50, `Part column at ${partLeft - wrapLeft} px`);
    await close(page);
  });

  test("typing letters into Type applies only the preset of the type finally chosen", async () => {
    const page = await openGrid();
    await clickCell(page, 0, col.qty);
    await page.keyboard.press("Shift+Tab");
    await page.keyboard.type("Dr");
    await page.keyboard.press("Tab");
    let [row] = await storedRows(page);
    assert.equal(row.type, "Drawer");
    assert.equal(edgeMarks(row), ",,,");

    await cell(page, 1, col.type).focus();
    await page.keyboard.type("Sh");
    await noticeShown(page, "Shelf preset applied: front edge only.");
    row = (await storedRows(page))[1];
    assert.equal(edgeMarks(row), "X,,,");
    await close(page);
  });
});

describe("the mouse", () => {
  test("drag, Shift-click and right-click select like a spreadsheet", async () => {
    const page = await openGrid({ rows: [{ part: "Upper Door" }] });
    await dragCells(page, [1, col.part], [3, col.qty]);
    assert.equal(await selectionInfo(page), "Selected 3 rows x 4 columns");
    const selected = await page.locator("#sheet-body td.selected").count();
    assert.equal(selected, 12);

    await clickCell(page, 2, col.width);
    assert.equal(await selectionInfo(page), "Selected Width");
    await clickCell(page, 4, col.length, { modifiers: ["Shift"] });
    assert.equal(await selectionInfo(page), "Selected 3 rows x 2 columns");
    await page.keyboard.press("Enter");
    assert.deepEqual(await focused(page), [5, col.length], "Shift-click set the Enter column");

    // The first click highlights the whole text instead of leaving the caret mid-text.
    await clickCell(page, 0, col.part);
    const highlighted = await cell(page, 0, col.part).evaluate((input) => [
      input.selectionStart,
      input.selectionEnd,
    ]);
    assert.deepEqual(highlighted, [0, "Upper Door".length]);

    const nativeMenu = page.evaluate(
      () =>
        new Promise((done) =>
          window.addEventListener("contextmenu", (event) => done(event.defaultPrevented), {
            once: true,
          }),
        ),
    );
    await cell(page, 6, col.notes).click({ button: "right" });
    assert.equal(await nativeMenu, true, "the web view's own menu is suppressed");
    assert.equal(await selectionInfo(page), "Selected Notes");
    const items = await page.locator(".context-menu:not([hidden]) button").allTextContents();
    assert.deepEqual(items.slice(0, 5), [
      "Copy",
      "Paste",
      "Fill Down",
      "Clear Selected",
      "Generate Package",
    ]);
    await page.mouse.click(5, 5);
    assert.equal(await page.locator(".context-menu").isHidden(), true);
    await close(page);
  });

  test("the context menu stays inside the window and builds the package", async () => {
    const page = await openGrid({ rows: [{ part: "A", qty: "1", width: "10", length: "20" }] });
    await page.evaluate(() => (document.getElementById("sheet-wrap").scrollLeft = 2000));
    const target = await cell(page, 12, col.notes).boundingBox();
    await page.mouse.click(target.x + target.width - 4, target.y + 4, { button: "right" });
    const box = await page.locator(".context-menu").boundingBox();
    assert.ok(box.x <= 1280 - 210, `left ${box.x}`);
    assert.ok(box.y + box.height <= 820, `bottom ${box.y + box.height}`);
    assert.equal(Math.round(box.width), 190);
    await page.locator(".context-menu button", { hasText: "Generate Package" }).click();
    await page.locator("#page-package.current").waitFor();
    assert.equal(await page.locator(".context-menu").isHidden(), true);
    await close(page);
  });

  test("every cell control is named by its column and row", async () => {
    const page = await openGrid();
    await page.getByRole("textbox", { name: "Part 1", exact: true }).fill("Side");
    await page.getByRole("textbox", { name: "Width 3", exact: true }).fill("12");
    await page.getByRole("combobox", { name: "Type 2", exact: true }).selectOption("Back");
    const rows = await storedRows(page);
    assert.deepEqual([rows[0].part, rows[2].width, rows[1].type], ["Side", "12", "Back"]);
    await close(page);
  });
});

describe("the clipboard", () => {
  const spreadsheet =
    'Upper Door\tMaple Plywood\tDoor\t2\t14.75\t30\t\t\t\t\tLabel "face" side\r\n' +
    '12" Shelf\tMDF\tShelf\t6\t22.5\t34.5\r\n' +
    "\r\n" +
    'Side 3/4"\tRift White Oak\tdoor\t1\t24\t34.5\tx\t\t\t\tnote\textra\r\n';

  test("a block copied from a spreadsheet pastes from the cell on with Ctrl+V", async () => {
    const page = await openGrid({ count: 28 });
    await writeClipboard(page, spreadsheet);
    await clickCell(page, 26, col.part);
    await page.keyboard.press("Control+V");
    await noticeShown(page, "Pasted from Excel.");
    const rows = await storedRows(page);
    assert.equal(rows.length, 29);
    assert.deepEqual(
      rows.slice(26).map((row) => [row.part, row.material, row.type, edgeMarks(row), row.notes]),
      [
        ["Upper Door", "Maple Plywood", "Door", ",,,", 'Label "face" side'],
        ['12" Shelf', "MDF", "Shelf", "X,,,", ""],
        ['Side 3/4"', "Rift White Oak", "door", "x,,,", "note"],
      ],
    );
    assert.equal(await cell(page, 27, col.part).inputValue(), '12" Shelf');
    assert.equal(await cell(page, 28, col.type).inputValue(), "");
    assert.equal(await selectionInfo(page), "Selected Part", "the selection does not change");
    assert.equal(await page.textContent("#stat-pieces"), "9");
    await close(page);
  });

  test("paste edge cases", async () => {
    const cases = [
      // [clipboard text, how, rows after, what the first target row holds]
      ["Door A\tMDF\tDoor\t1", "keys", 28, { type: "Door", marks: "X,X,X,X" }],
      ["7\n", "keys", 28, { qty: "7" }],
      ["7", "keys", 28, { qty: "17" }],
      ["7", "menu", 28, { qty: "7" }],
    ];
    for (const [text, how, count, want] of cases) {
      const page = await openGrid({ rows: [{ part: "Door A" }, { qty: "1" }] });
      await writeClipboard(page, text);
      const column = want.qty ? col.qty : col.part;
      const row = want.qty ? 1 : 0;
      await clickCell(page, row, column);
      if (how === "keys") {
        await page.keyboard.press("End");
        await page.keyboard.press("Control+V");
      } else {
        await cell(page, row, column).click({ button: "right" });
        await page.locator(".context-menu button", { hasText: "Paste" }).click();
        await noticeShown(page, "Pasted from Excel.");
      }
      await page.waitForTimeout(50);
      const rows = await storedRows(page);
      assert.equal(rows.length, count, JSON.stringify(text));
      if (want.qty) assert.equal(rows[1].qty, want.qty, `${JSON.stringify(text)} by ${how}`);
      if (want.marks) assert.equal(edgeMarks(rows[0]), want.marks);
      await close(page);
    }
  });

  test("a refused clipboard read explains how to paste", async () => {
    const page = await openGrid();
    await page.evaluate(() => {
      navigator.clipboard.readText = () => Promise.reject(new Error("denied"));
    });
    await cell(page, 0, col.part).click({ button: "right" });
    await page.locator(".context-menu button", { hasText: "Paste" }).click();
    await noticeShown(page, "Click the first cell and press Ctrl+V to paste from Excel.");
    await close(page);
  });

  test("copy writes the selected cells, with the hidden-field fallback", async () => {
    const rows = [
      { part: "A", qty: "2", width: '3"' },
      { part: "B", qty: "", width: "5" },
    ];
    for (const refuse of [false, true]) {
      const page = await openGrid({ rows });
      if (refuse) {
        await page.evaluate(() => {
          navigator.clipboard.writeText = () => Promise.reject(new Error("denied"));
        });
      }
      await dragCells(page, [0, col.type], [1, col.width]);
      await page.keyboard.press("Control+C");
      await noticeShown(page, "Copied selected cells.");
      const copied = await page.evaluate(() => navigator.clipboard.readText());
      assert.equal(copied, '\t2\t3"\n\t\t5', `fallback: ${refuse}`);
      assert.equal(await page.locator(".copy-field").count(), 0);
      await close(page);
    }
  });
});

describe("fill, clear and undo", () => {
  test("Fill Down asks for a count when one row is selected", async () => {
    const cases = [
      ["3", 4, ["Shelf", "Shelf", "Shelf", "Shelf", ""]],
      ["0", 1, ["Shelf", "", "", "", ""]],
      ["", 1, ["Shelf", "", "", "", ""]],
      [null, 1, ["Shelf", "", "", "", ""]],
    ];
    for (const [answer, height, parts] of cases) {
      const page = await openGrid({ rows: [{ part: "Shelf", qty: "2" }] });
      page.once("dialog", (dialog) => {
        assert.equal(dialog.message(), "How many rows below should be filled?");
        assert.equal(dialog.defaultValue(), "5");
        return answer === null ? dialog.dismiss() : dialog.accept(answer);
      });
      await dragCells(page, [0, col.part], [0, col.qty]);
      await page.keyboard.press("Control+D");
      await page.waitForTimeout(50);
      const rows = await storedRows(page);
      assert.deepEqual(
        rows.slice(0, 5).map((row) => row.part),
        parts,
        `answer ${answer}`,
      );
      if (height > 1) {
        assert.equal(await selectionInfo(page), `Selected ${height} rows x 4 columns`);
        assert.equal(rows[3].qty, "2");
      }
      await close(page);
    }
  });

  test("dragging the fill handle repeats the source rows and previews the target", async () => {
    const page = await openGrid({
      rows: [
        { part: "A", type: "Door" },
        { part: "B", type: "Shelf" },
      ],
    });
    await dragCells(page, [0, col.part], [1, col.type]);
    const handle = page.locator(".fill-handle");
    assert.equal(await handle.getAttribute("title"), "Drag down to fill");
    const box = await handle.boundingBox();
    await page.mouse.move(box.x + 4, box.y + 4);
    await page.mouse.down();
    await noticeShown(page, "Drag down to fill selected cells.");
    const target = await center(page, 5, col.qty);
    await page.mouse.move(target.x, target.y, { steps: 6 });
    assert.equal(await page.locator("#sheet-body td.fill-preview").count(), 12);
    await page.mouse.up();
    await noticeShown(page, "Drag-filled selected cells.");
    assert.equal(await page.locator("#sheet-body td.fill-preview").count(), 0);
    const rows = await storedRows(page);
    assert.deepEqual(
      rows.slice(0, 7).map((row) => `${row.part}:${row.type}:${edgeMarks(row)}`),
      [
        "A:Door:,,,",
        "B:Shelf:,,,",
        "A:Door:X,X,X,X",
        "B:Shelf:X,,,",
        "A:Door:X,X,X,X",
        "B:Shelf:X,,,",
        "::,,,",
      ],
    );
    assert.equal(await selectionInfo(page), "Selected 6 rows x 3 columns");
    await close(page);
  });

  test("Delete empties a range, material included", async () => {
    const page = await openGrid({
      rows: [{ part: "A", material: "MDF", qty: "1", width: "10", length: "20" }],
    });
    await dragCells(page, [0, col.material], [1, col.length]);
    await page.keyboard.press("Delete");
    const [row] = await storedRows(page);
    assert.deepEqual([row.part, row.material, row.width], ["A", "", ""]);
    await cell(page, 0, col.width).fill("10");
    await cell(page, 0, col.length).fill("20");
    assert.equal(await page.textContent("#stat-materials"), "1");
    assert.equal(await cell(page, 0, col.material).inputValue(), "");
    await close(page);
  });

  test("every kind of change undoes and redoes with its selection", async () => {
    const page = await openGrid({
      rows: [
        { part: "A", qty: "1", width: "10", length: "20" },
        { part: "B", qty: "2", width: "12", length: "24" },
      ],
    });
    page.on("dialog", (dialog) => dialog.accept("2"));
    const changes = {
      typing: async () => {
        await clickCell(page, 0, col.notes);
        await page.keyboard.type("grain up");
      },
      preset: () => cell(page, 1, col.type).selectOption("Door"),
      paste: async () => {
        await writeClipboard(page, "X1\tMDF\nX2\tMDF");
        await clickCell(page, 1, col.part);
        await page.keyboard.press("Control+V");
      },
      fill: async () => {
        await clickCell(page, 0, col.qty);
        await page.keyboard.press("Control+D");
      },
      clear: async () => {
        await dragCells(page, [0, col.part], [1, col.width]);
        await page.keyboard.press("Delete");
      },
      "added rows": () => page.click("#grid-add-rows"),
      "inserted rows": async () => {
        await dragCells(page, [0, col.part], [1, col.part]);
        await page.keyboard.press("Control+Shift+Equal");
      },
      "deleted rows": async () => {
        await clickCell(page, 0, col.qty);
        await page.keyboard.press("Control+Minus");
      },
    };
    for (const [name, change] of Object.entries(changes)) {
      await clickCell(page, 1, col.length);
      const before = await storedRows(page);
      await change();
      await page.waitForTimeout(20);
      const after = await storedRows(page);
      assert.notDeepEqual(after, before, `${name} changed nothing`);
      const selectedAfter = await selectionInfo(page);
      await clickCell(page, 5, col.notes);
      await page.keyboard.press("Control+Z");
      assert.deepEqual(await storedRows(page), before, `undo ${name}`);
      assert.equal(await page.locator("#sheet-body tr").count(), before.length);
      await page.keyboard.press("Control+Y");
      assert.deepEqual(await storedRows(page), after, `redo ${name}`);
      assert.equal(await selectionInfo(page), selectedAfter, `selection after redo of ${name}`);
      await page.keyboard.press("Control+Shift+Z");
      await page.keyboard.press("Control+Z");
      assert.deepEqual(await storedRows(page), before, `undo ${name} again`);
    }

    // Another job's cut list cannot be undone into: one undo brings the replaced job back.
    const replaced = await storedRows(page);
    await page.click('#nav button[data-page="job"]');
    await page.locator("#page-actions button", { hasText: "Open Sample" }).click();
    await page.locator("#page-production.current").waitFor();
    await clickCell(page, 0, col.part);
    assert.equal((await storedRows(page))[0].part, "Upper Door");
    await page.keyboard.press("Control+Z");
    assert.deepEqual(await storedRows(page), replaced);
    await page.keyboard.press("Control+Z");
    await noticeShown(page, "Nothing to undo.");
    assert.deepEqual(await storedRows(page), replaced);
    await close(page);
  });
});
