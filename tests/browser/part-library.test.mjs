// The Part Library screen in Chromium with a fake desktop bridge: adding stored drawings and
// their pictures, the table's checks, typing Job Qty, building and handing out the files,
// replacing and removing parts, quantity lists and the units question; and without the bridge,
// the notices of the desktop-only actions.
import { describe, test } from "node:test";
import assert from "node:assert/strict";
import { readFile } from "node:fs/promises";
import { newPage, screenshot, useBrowserSession } from "./support.mjs";
import { writeCutListXlsx } from "../../src/engine/sheets/write-cut-list.js";

const session = useBrowserSession();

const hostile = "<img src=x onerror=alert(1)>";

function stored(key, partNumber, extra = {}) {
  return {
    libraryKey: key,
    fileName: `${partNumber}.dxf`,
    partNumber,
    width: 12.5,
    height: 8,
    entityCount: 5,
    entityTypes: ["ARC", "LINE"],
    warnings: [],
    supported: true,
    units: "in",
    ...extra,
  };
}

const square = {
  minX: 0,
  minY: -8,
  width: 12.5,
  height: 8,
  path: "M0 0L12.5 0L12.5 -8L0 -8ZM3 -4A2 2 0 0 0 7 -4",
  boxes: [[1, -7, 4, 1]],
  points: [[10, -2]],
  notDrawn: [],
  complete: true,
};

const insertParts = [
  stored("1-0-PN-1001.dxf", "PN-1001"),
  stored("1-1-Bracket.dxf", "Bracket", {
    supported: false,
    entityTypes: ["INSERT", "LINE"],
    warnings: ["Part Library v1 cannot safely translate these DXF entity types yet: INSERT."],
    units: "mm",
  }),
  stored("1-2-Shelf.dxf", "Shelf"),
];

// A fake bridge whose answers a test may change while the page runs: `setAnswer(name, value)`.
// An answer { error } rejects; { byKey } answers by the call's libraryKey.
async function openParts(page, answers = {}, { bridge = true } = {}) {
  if (bridge) {
    await page.addInitScript((table) => {
      globalThis.__answers = table;
      globalThis.__bridgeCalls = [];
      globalThis.kerfwiseBridge = {
        invoke(name, args) {
          globalThis.__bridgeCalls.push({ name, args: JSON.parse(JSON.stringify(args ?? {})) });
          let answer = globalThis.__answers[name] ?? null;
          if (answer && answer.byKey) answer = answer.byKey[args.libraryKey] ?? null;
          if (answer && typeof answer === "object" && "error" in answer) {
            return Promise.reject(answer.error);
          }
          return Promise.resolve(answer);
        },
      };
    }, answers);
  }
  await page.goto(session.server.url);
  await page.locator("#setup-skip").click();
  await page.locator('#nav button[data-page="parts"]').click();
}

// A picked list as the desktop program answers it: its name and bytes.
function listFile(fileName, content) {
  const bytes = Buffer.from(content);
  return { fileName, size: bytes.length, contentBase64: bytes.toString("base64") };
}

const setAnswer = (page, name, value) =>
  page.evaluate(([n, v]) => (globalThis.__answers[n] = v), [name, value]);
const calls = (page, name) =>
  page.evaluate((n) => globalThis.__bridgeCalls.filter((call) => call.name === n), name);
const notice = (page) => page.locator("#toast");
const row = (page, index) => page.locator("#library-body tr").nth(index);
const qty = (page, index) => page.locator(`input[data-qty-index="${index}"]`);

async function changeSettings(page, values) {
  await page.evaluate(async (entries) => {
    const { change } = await import("./app/store.js");
    change("settings", (doc) => Object.assign(doc.settings, entries));
  }, values);
}

// Gives the part at `index` a new number, committed as a user does with Enter.
async function renumber(page, index, number) {
  const field = page.locator(`input[data-field="partNumber"][data-index="${index}"]`);
  await field.fill(number);
  await field.press("Enter");
  await page.waitForFunction(
    ([i, n]) => JSON.parse(localStorage.getItem("kerfwise-v07")).partLibrary[i].partNumber === n,
    [index, number.trim()],
  );
}

async function storedDocument(page) {
  return page.evaluate(() => JSON.parse(localStorage.getItem("kerfwise-v07")));
}

// Answers the next confirmation and records its text.
function answerConfirm(page, accept) {
  return new Promise((done) => {
    page.once("dialog", async (dialog) => {
      const text = dialog.message();
      if (accept) await dialog.accept();
      else await dialog.dismiss();
      done(text);
    });
  });
}

describe("without the desktop app", () => {
  test("desktop-only actions give their notices; the example list downloads", async () => {
    const page = await newPage(session.browser);
    await openParts(page, {}, { bridge: false });
    await assert.doesNotReject(page.locator("#library-empty").waitFor({ state: "visible" }));
    const cases = [
      [
        '#page-actions button:has-text("+ Add DXF Parts")',
        "Part Library file import is available in the installed desktop app.",
      ],
      [
        '#page-actions button:has-text("Import Production List")',
        "CSV/TSV quantity import is available in the installed desktop app.",
      ],
      [
        '[data-parts-action="import"]',
        "CSV/TSV quantity import is available in the installed desktop app.",
      ],
      [
        '[data-parts-action="build"]',
        "Enter a Job Qty beside at least one Part Library item first.",
      ],
      ['[data-parts-action="open"]', null], // hidden until a saved file is listed
      ['[data-parts-action="clear"]', "Part-job quantities cleared."],
    ];
    for (const [selector, expected] of cases) {
      if (expected === null) {
        assert.equal(await page.locator(selector).isVisible(), false);
        continue;
      }
      await page.locator(selector).first().click();
      assert.equal(await notice(page).textContent(), expected, selector);
    }
    const [download] = await Promise.all([
      page.waitForEvent("download"),
      page.locator('[data-parts-action="template"]').click(),
    ]);
    assert.equal(download.suggestedFilename(), "Kerfwise Part Library Import Example.csv");
    assert.equal(
      await readFile(await download.path(), "utf8"),
      "Part Number,Quantity,Material\nPN-1001,12,Maple Plywood\nPN-1002,6,Maple Plywood\nPN-1003,24,MDF\n",
    );
    assert.deepEqual(page.problems, []);
    await page.close();
  });
});

describe("with the desktop bridge", () => {
  test("added parts: rows, counters, badges, warnings, sizes with units and pictures", async () => {
    const page = await newPage(session.browser);
    await openParts(page, {
      pick_and_store_part_files: [
        ...insertParts,
        stored("1-3-x.dxf", hostile, { width: 0, height: 0 }),
      ],
      preview_library_part: {
        byKey: {
          "1-0-PN-1001.dxf": square,
          "1-1-Bracket.dxf": { ...square, notDrawn: ["INSERT"], complete: false },
          "1-2-Shelf.dxf": { error: "Could not read 1-2-Shelf.dxf: gone" },
        },
      },
    });
    await page.locator('#page-actions button:has-text("+ Add DXF Parts")').click();
    await row(page, 3).waitFor();
    assert.equal(await notice(page).textContent(), "Added 4 DXF part(s); 1 need attention.");
    assert.equal(await page.locator("#library-empty").isVisible(), false);
    // Two parts come to share a number in different case and spacing: neither is Ready.
    await renumber(page, 2, "pn-1001 ");
    assert.deepEqual(
      await page.locator("#parts-count, #parts-ready, #parts-attention").allTextContents(),
      ["4", "1", "3"],
    );
    assert.deepEqual(await page.locator("#library-body .tag").allTextContents(), [
      "Duplicate #",
      "Needs attention",
      "Duplicate #",
      "Ready",
    ]);
    assert.match(await row(page, 1).locator(".part-warnings").textContent(), /INSERT/);
    assert.equal(await row(page, 0).locator(".size").textContent(), "12.5 x 8in");
    assert.equal(await row(page, 0).locator(".size").getAttribute("title"), "ARC, LINE");
    assert.equal(await row(page, 3).locator(".size").textContent(), "Unknown");
    assert.equal(
      await row(page, 3).locator('input[data-field="partNumber"]').inputValue(),
      hostile,
    );
    assert.equal(await page.locator("#library-body img").count(), 0);

    // Pictures: drawn, marked when partial, a dash when the copy cannot be drawn.
    await row(page, 0).locator(".thumb svg path").first().waitFor();
    assert.equal(await row(page, 0).locator(".thumb > svg path").getAttribute("d"), square.path);
    assert.equal(await row(page, 0).locator(".thumb > svg rect").count(), 1);
    assert.equal(await row(page, 0).locator(".thumb > svg circle").count(), 1);
    await row(page, 1).locator(".thumb.partial").waitFor();
    assert.match(await row(page, 1).locator(".thumb").getAttribute("title"), /Not drawn: INSERT/);
    await row(page, 2).locator(".empty-thumb", { hasText: "—" }).waitFor();
    await row(page, 0).locator(".thumb").hover();
    assert.equal(await row(page, 0).locator(".thumb-large").isVisible(), true);
    await screenshot(page, "part-library");

    // Pictures are asked once per key while the page runs, redraws included.
    const asked = (await calls(page, "preview_library_part")).length;
    await row(page, 0).locator('input[data-field="description"]').fill("Upper shelf");
    await row(page, 0).locator('input[data-field="description"]').press("Tab");
    await page.waitForFunction(
      () => JSON.parse(localStorage.getItem("kerfwise-v07")).partLibrary[0].description !== "",
    );
    assert.equal((await calls(page, "preview_library_part")).length, asked);
    // Tab went on to the next field of the redrawn table.
    assert.equal(await page.evaluate(() => document.activeElement.dataset.qtyIndex), "0");
    assert.deepEqual(page.problems, []);
    await page.close();
  });

  test("Job Qty: typing keeps the field, updates the summary, and problems stop a build", async () => {
    const page = await newPage(session.browser);
    await openParts(page, {
      pick_and_store_part_files: [...insertParts, stored("1-3-Side.dxf", "Side")],
    });
    await page.locator('[data-parts-action="add"]').click();
    await row(page, 3).waitFor();
    await renumber(page, 2, "pn-1001 ");
    const field = qty(page, 3);
    await field.fill("2.7");
    assert.equal(await field.evaluate((element) => element === document.activeElement), true);
    assert.equal((await storedDocument(page)).partJob.quantities["1-3-Side.dxf"], 2);
    assert.match(
      await page.locator("#part-job-status").textContent(),
      /Ready to build\.\s*1 part number\(s\), 2 total pieces\./,
    );

    const typed = [
      ["-3", undefined],
      ["0", undefined],
      ["", undefined],
      ["6", 6],
    ];
    for (const [text, stored] of typed) {
      await field.fill(text);
      assert.equal((await storedDocument(page)).partJob.quantities["1-3-Side.dxf"], stored, text);
    }
    await qty(page, 0).fill("4");
    await qty(page, 1).fill("1");
    assert.deepEqual(
      await page
        .locator("#part-job-numbers, #part-job-pieces, #part-job-problems")
        .allTextContents(),
      ["3", "11", "2"],
    );
    assert.equal(
      await page.locator("#part-job-status").textContent(),
      "2 part(s) need attention.PN-1001: Duplicate part number in library · Bracket: DXF needs attention",
    );
    await page.locator('[data-parts-action="build"]').click();
    assert.equal(
      await notice(page).textContent(),
      "Fix the 2 Part Library problem(s) before building DXFs.",
    );
    assert.equal((await calls(page, "build_part_library_job")).length, 0);

    // A blank part number is Ready in the library but a problem in the job.
    await renumber(page, 3, "  ");
    await page.locator("#part-job-status", { hasText: "Part number is blank" }).waitFor();
    assert.equal(await row(page, 3).locator(".tag").textContent(), "Ready");

    await page.locator('[data-parts-action="clear"]').click();
    assert.equal(await notice(page).textContent(), "Part-job quantities cleared.");
    assert.deepEqual((await storedDocument(page)).partJob.quantities, {});
    assert.equal(await qty(page, 0).inputValue(), "");
    assert.deepEqual(page.problems, []);
    await page.close();
  });

  test("build and save: names, requests, spacing, notices, generated files, Save DXF, the folder", async () => {
    const page = await newPage(session.browser);
    const built = (savedPath, replaced = false) => [
      {
        fileName: "Customer - Part Library Job - Part Library - Maple Plywood.dxf",
        content: "0\nEOF\n",
        material: "Maple Plywood",
        pieces: 7,
        uniqueParts: 2,
        savedPath,
        bytesWritten: savedPath ? 12345 : 0,
        replaced,
        // Four of k1 in a row, then three of k3 (spacing 3, the square's corner at 0, 8).
        copies: [0, 1, 2, 3, 4, 5, 6].map((i) => ({
          libraryKey: i < 4 ? "k1" : "k3",
          x: i * 15.5,
          y: 0,
        })),
      },
    ];
    await openParts(page, {
      pick_and_store_part_files: [stored("k1", "PN-1"), stored("k2", "PN-2"), stored("k3", "PN-3")],
      build_part_library_job: built(null),
      preview_library_part: square,
    });
    await changeSettings(page, { dxfSpacing: "abc", outputFolder: "" });
    await page.locator('[data-parts-action="add"]').click();
    await row(page, 2).waitFor();
    await row(page, 0).locator("select").selectOption("Maple Plywood");
    await row(page, 2).locator("select").waitFor();
    await qty(page, 0).fill("4");
    await qty(page, 2).fill("3");
    // Without customer and job name the build asks for them, offering the fallbacks; a
    // cancelled question builds nothing.
    const questions = [];
    page.once("dialog", (dialog) => (questions.push(dialog.message()), dialog.dismiss()));
    await page.locator('[data-parts-action="build"]').click();
    await page
      .locator("#toast", { hasText: "Build cancelled: the files need a customer and a job name." })
      .waitFor();
    assert.equal((await calls(page, "build_part_library_job")).length, 0);
    const answer = (dialog) => {
      questions.push(`${dialog.message()} [${dialog.defaultValue()}]`);
      return dialog.accept(dialog.defaultValue());
    };
    page.on("dialog", answer);
    await page.locator('[data-parts-action="build"]').click();
    await page.locator("#part-generated li strong").first().waitFor();
    page.off("dialog", answer);
    assert.deepEqual(questions, [
      "Customer for the Part Library DXFs:",
      "Customer for the Part Library DXFs: [Customer]",
      "Job name for the Part Library DXFs: [Part Library Job]",
    ]);
    const header = (await storedDocument(page)).job;
    assert.deepEqual([header.customer, header.name], ["Customer", "Part Library Job"]);
    const [call] = await calls(page, "build_part_library_job");
    const material = (await storedDocument(page)).settings.defaultMaterial;
    assert.deepEqual(call.args, {
      customer: "Customer",
      job: "Part Library Job",
      spacing: 3,
      outputFolder: null,
      requests: [
        { libraryKey: "k1", partNumber: "PN-1", quantity: 4, material: "Maple Plywood" },
        { libraryKey: "k3", partNumber: "PN-3", quantity: 3, material },
      ],
      dxfForCam: false,
    });
    assert.equal(
      await notice(page).textContent(),
      "Built 1 DXF file(s) with 7 pieces. Set an Output Folder in Settings for automatic saving.",
    );
    const entry = page.locator("#part-generated li").first();
    assert.match(await entry.textContent(), /Maple Plywood · 7 pieces · 2 production line\(s\)/);

    // The picture: each copy is its part's preview where the builder put it; a click on a
    // copy of k3 finds k3's row, whatever the other copies are.
    const copies = entry.locator(".dxf-piece");
    await page.waitForFunction(() => document.querySelectorAll("#part-generated use").length === 7);
    assert.equal(await copies.count(), 7);
    assert.match(await entry.locator(".dxf-preview-facts").textContent(), /overall 105.5 x 8/);
    const drawn = await copies.nth(5).locator("use").boundingBox();
    assert.ok(drawn && drawn.width > 0 && drawn.height > 0, "the copy's drawing is shown");
    await copies.nth(5).locator(".dxf-hit").click();
    await page.locator('#library-body tr[data-index="2"].row-found').waitFor();
    assert.equal(await page.evaluate(() => document.activeElement.dataset.qtyIndex), "2");
    assert.match(
      await entry.textContent(),
      /Built in memory only because no Output Folder is set\./,
    );
    assert.equal(await page.locator("#part-open-folder").isVisible(), false);
    const [download] = await Promise.all([
      page.waitForEvent("download"),
      entry.locator("button", { hasText: "Save DXF" }).click(),
    ]);
    assert.equal(
      download.suggestedFilename(),
      "Customer - Part Library Job - Part Library - Maple Plywood.dxf",
    );

    // With an output folder the builder saves; the list shows where, and the folder opens.
    await changeSettings(page, { dxfSpacing: "0.1", outputFolder: "/shop/out", dxfForCam: true });
    await setAnswer(page, "build_part_library_job", built("/shop/out/C/J/DXF/a.dxf", true));
    await page.locator('[data-parts-action="build"]').click();
    await page.locator("#part-generated .tag", { hasText: "Saved ✓" }).waitFor();
    const second = (await calls(page, "build_part_library_job"))[1].args;
    assert.equal(second.spacing, 0.25);
    assert.equal(second.dxfForCam, true);
    assert.equal(
      await notice(page).textContent(),
      "Built, saved, and verified 1 DXF file(s) with 7 pieces. " +
        "Replaced 1 earlier file(s) of the same name.",
    );
    assert.match(
      await entry.textContent(),
      /Saved & verified: \/shop\/out\/C\/J\/DXF\/a\.dxf · 12,345 bytes/,
    );
    await page.locator("#part-open-folder").click();
    await page.waitForFunction(() =>
      globalThis.__bridgeCalls.some((c) => c.name === "open_containing_folder"),
    );
    assert.deepEqual((await calls(page, "open_containing_folder"))[0].args, {
      path: "/shop/out/C/J/DXF/a.dxf",
    });
    await setAnswer(page, "open_containing_folder", { error: "no file manager" });
    await page.locator("#part-open-folder").click();
    await page
      .locator("#toast", { hasText: "Could not open output folder: no file manager" })
      .waitFor();

    // A failed build keeps the files; typing a quantity empties them.
    await setAnswer(page, "build_part_library_job", { error: "disk full" });
    await page.locator('[data-parts-action="build"]').click();
    await page.locator("#toast", { hasText: "Part Library build failed: disk full" }).waitFor();
    assert.equal(await page.locator("#part-generated li").count(), 1);
    assert.match(await entry.textContent(), /Saved ✓/);
    await qty(page, 2).fill("5");
    assert.equal(await page.locator("#part-generated").textContent(), "Nothing generated yet.");
    assert.equal(await page.locator("#part-open-folder").isVisible(), false);
    assert.deepEqual(page.problems, []);
    await page.close();
  });

  test("a re-added number replaces its row; removing asks and deletes the stored copy", async () => {
    const page = await newPage(session.browser);
    await openParts(page, {
      pick_and_store_part_files: [stored("old", "PN-7"), stored("k2", "PN-8")],
    });
    await page.locator('[data-parts-action="add"]').click();
    await row(page, 1).waitFor();
    await row(page, 0).locator('input[data-field="description"]').fill("Drawer side");
    await row(page, 0).locator('input[data-field="description"]').press("Enter");
    await qty(page, 0).fill("5");
    await page.waitForFunction(
      () => JSON.parse(localStorage.getItem("kerfwise-v07")).partLibrary[0].description !== "",
    );

    await setAnswer(page, "pick_and_store_part_files", [stored("new", "pn-7")]);
    await page.locator('[data-parts-action="add"]').click();
    await page.waitForFunction(() =>
      globalThis.__bridgeCalls.some((c) => c.name === "delete_library_part_file"),
    );
    const doc = await storedDocument(page);
    assert.equal(doc.partLibrary.length, 2);
    assert.equal(doc.partLibrary[0].libraryKey, "new");
    assert.equal(doc.partLibrary[0].description, "Drawer side");
    assert.deepEqual((await calls(page, "delete_library_part_file"))[0].args, {
      libraryKey: "old",
    });
    assert.equal(await qty(page, 0).inputValue(), "", "the quantity stayed under the old key");

    // Declined: nothing happens. Accepted: gone, its copy deleted, a notice even on failure.
    let question = answerConfirm(page, false);
    await row(page, 1).locator("button", { hasText: "Remove" }).click();
    assert.equal(await question, "Remove PN-8 from the Kerfwise Part Library?");
    assert.equal(await page.locator("#library-body tr").count(), 2);
    await setAnswer(page, "delete_library_part_file", { error: "busy" });
    question = answerConfirm(page, true);
    await row(page, 1).locator("button", { hasText: "Remove" }).click();
    await question;
    await page.locator("#toast", { hasText: "Part removed from library." }).waitFor();
    assert.equal(await page.locator("#library-body tr").count(), 1);
    assert.deepEqual((await calls(page, "delete_library_part_file")).at(-1).args, {
      libraryKey: "k2",
    });

    // A failed pick changes nothing.
    await setAnswer(page, "pick_and_store_part_files", { error: "Could not read x.dxf: bad" });
    await page.locator('[data-parts-action="add"]').click();
    await page
      .locator("#toast", { hasText: "Could not add DXF parts: Could not read x.dxf: bad" })
      .waitFor();
    assert.equal((await storedDocument(page)).partLibrary.length, 1);
    assert.deepEqual(page.problems, []);
    await page.close();
  });

  test("preparing drawings: the pick, pictures and build ask for it; a refused file is named", async () => {
    const page = await newPage(session.browser);
    const refused = {
      fileName: "Old.dxf",
      partNumber: "Old",
      refused: "Could not read Old.dxf: stream did not contain valid UTF-8",
    };
    await openParts(page, {
      pick_and_store_part_files: [stored("k1", "PN-1"), refused],
      build_part_library_job: [],
    });
    await changeSettings(page, { prepareDrawings: true });
    await page.locator('[data-parts-action="add"]').click();
    await page
      .locator("#toast", {
        hasText:
          "Added 1 DXF part(s); 1 could not be added. Could not read Old.dxf: stream did not contain valid UTF-8",
      })
      .waitFor();
    assert.equal(await page.locator("#library-body tr").count(), 1);
    assert.deepEqual((await calls(page, "pick_and_store_part_files"))[0].args, {
      prepareDrawings: true,
    });
    await page.waitForFunction(() =>
      globalThis.__bridgeCalls.some((c) => c.name === "preview_library_part"),
    );
    assert.deepEqual((await calls(page, "preview_library_part"))[0].args, {
      libraryKey: "k1",
      prepareDrawings: true,
    });
    await qty(page, 0).fill("2");
    // The blank customer and job name are asked for first; the fallbacks are taken.
    page.on(
      "dialog",
      (dialog) => dialog.type() === "prompt" && dialog.accept(dialog.defaultValue()),
    );
    await page.locator('[data-parts-action="build"]').click();
    await page.waitForFunction(() =>
      globalThis.__bridgeCalls.some((c) => c.name === "build_part_library_job"),
    );
    assert.equal((await calls(page, "build_part_library_job"))[0].args.prepareDrawings, true);

    // Switched off, the commands are asked exactly as without the setting.
    await changeSettings(page, { prepareDrawings: false });
    await page.locator('[data-parts-action="add"]').click();
    await page.waitForFunction(
      () =>
        globalThis.__bridgeCalls.filter((c) => c.name === "pick_and_store_part_files").length === 2,
    );
    assert.deepEqual((await calls(page, "pick_and_store_part_files"))[1].args, {});
    assert.deepEqual(page.problems, []);
    await page.close();
  });

  test("a quantity list merges quantities and materials by part number", async () => {
    const page = await newPage(session.browser);
    await openParts(page, {
      pick_and_store_part_files: [
        stored("a", "PN-1001"),
        stored("b", "PN-1002"),
        stored("c", "PN-1003"),
      ],
      pick_spreadsheet_file: listFile(
        "today.csv",
        '\uFEFFPart #,Qty,Material\r\npn-1001,12,Maple Plywood\r\nPN-9999,3,\r\nPN-1002,"1,200",\r\n',
      ),
    });
    await page.locator('[data-parts-action="add"]').click();
    await row(page, 2).waitFor();
    await qty(page, 2).fill("9");
    await page.locator('#page-actions button:has-text("Import Production List")').click();
    await page.locator("#toast", { hasText: "Loaded quantities" }).waitFor();
    assert.equal(
      await notice(page).textContent(),
      "Loaded quantities for 2 part(s). 1 part number(s) were not found in the library.",
    );
    const doc = await storedDocument(page);
    assert.deepEqual(doc.partJob.quantities, { a: 12, b: 1, c: 9 });
    assert.equal(doc.partLibrary[0].material, "Maple Plywood");
    assert.equal(await qty(page, 0).inputValue(), "12");
    assert.equal(await row(page, 0).locator("select").inputValue(), "Maple Plywood");

    const refusals = [
      [listFile("x.csv", "\n\n"), "No part numbers and quantities were found in that file."],
      [
        { error: "stream did not contain valid UTF-8" },
        "Could not open quantity list: stream did not contain valid UTF-8",
      ],
    ];
    for (const [answer, text] of refusals) {
      await setAnswer(page, "pick_spreadsheet_file", answer);
      await page.locator('[data-parts-action="import"]').click();
      await page.locator("#toast", { hasText: text }).waitFor();
      assert.deepEqual((await storedDocument(page)).partJob.quantities, { a: 12, b: 1, c: 9 });
    }

    // A workbook is read by its first sheet's cells, by the same headings.
    const workbook = writeCutListXlsx([{ a: "PN-1003", b: "24" }, {}, { a: "PN-7", b: "2" }], {
      columns: ["a", "b"],
      labels: ["Item #", "Pieces"],
    });
    await setAnswer(page, "pick_spreadsheet_file", listFile("monday.xlsx", workbook));
    await page.locator('[data-parts-action="import"]').click();
    await page.locator("#toast", { hasText: "Loaded quantities for 1" }).waitFor();
    assert.equal(
      await notice(page).textContent(),
      "Loaded quantities for 1 part(s). 1 part number(s) were not found in the library.",
    );
    assert.deepEqual((await storedDocument(page)).partJob.quantities, { a: 12, b: 1, c: 24 });
    await setAnswer(page, "pick_spreadsheet_file", listFile("notes.xlsx", "just text"));
    await page.locator('[data-parts-action="import"]').click();
    await page.locator("#toast", { hasText: "Could not open quantity list: " }).waitFor();
    assert.deepEqual((await storedDocument(page)).partJob.quantities, { a: 12, b: 1, c: 24 });
    const { args } = (await calls(page, "pick_spreadsheet_file")).at(-1);
    assert.deepEqual(args, { purpose: "productionList" });
    assert.deepEqual(page.problems, []);
    await page.close();
  });

  test("drawings of different units in one material: asked first, declining builds nothing", async () => {
    const page = await newPage(session.browser);
    await openParts(page, {
      pick_and_store_part_files: [
        stored("m", "METRIC", { units: "mm" }),
        stored("i", "IMPERIAL", { units: "in" }),
        stored("u", "UNSTATED", { units: "" }),
      ],
      build_part_library_job: [],
    });
    await page.locator('[data-parts-action="add"]').click();
    await row(page, 2).waitFor();
    assert.equal(await row(page, 0).locator(".size").textContent(), "12.5 x 8mm");
    // Drawn in other units than the job's inches: marked, with the reason on hover.
    assert.equal(
      await row(page, 0).locator(".units.other-units").getAttribute("title"),
      "Drawn in mm; this job is in inches.",
    );
    assert.equal(await row(page, 1).locator(".units.other-units").count(), 0);
    for (const index of [0, 1, 2]) await qty(page, index).fill("1");
    const material = (await storedDocument(page)).settings.defaultMaterial;
    // The blank customer and job name are asked for once, and the fallbacks taken.
    page.on(
      "dialog",
      (dialog) => dialog.type() === "prompt" && dialog.accept(dialog.defaultValue()),
    );

    let question = answerConfirm(page, false);
    await page.locator('[data-parts-action="build"]').click();
    assert.equal(
      await question,
      "These DXFs would combine drawings made in different units:\n" +
        `${material}: METRIC (mm), IMPERIAL (in).\n` +
        "Their sizes will not match in the combined file. Build anyway?",
    );
    assert.equal((await calls(page, "build_part_library_job")).length, 0);

    question = answerConfirm(page, true);
    await page.locator('[data-parts-action="build"]').click();
    await question;
    await page.waitForFunction(() =>
      globalThis.__bridgeCalls.some((c) => c.name === "build_part_library_job"),
    );
    // In different materials they are never combined: no question.
    await row(page, 1).locator("select").selectOption("Maple Plywood");
    await row(page, 1).locator("select").waitFor();
    await page.waitForFunction(
      () =>
        JSON.parse(localStorage.getItem("kerfwise-v07")).partLibrary[1].material ===
        "Maple Plywood",
    );
    await page.locator('[data-parts-action="build"]').click();
    await page.waitForFunction(
      () =>
        globalThis.__bridgeCalls.filter((c) => c.name === "build_part_library_job").length === 2,
    );
    await notice(page).filter({ hasText: "Not drawn" }).waitFor();
    assert.match(
      await notice(page).textContent(),
      /^Built 0 DXF file\(s\).* Not drawn in this job's inches: METRIC \(mm\)\.$/,
    );
    assert.deepEqual(page.problems, []);
    await page.close();
  });

  test("with DXF for CAM such drawings are built at once and the result names the converted", async () => {
    const page = await newPage(session.browser);
    await openParts(page, {
      pick_and_store_part_files: [
        stored("m", "METRIC", { units: "mm" }),
        stored("i", "IMPERIAL", { units: "in" }),
      ],
      build_part_library_job: [
        {
          fileName: "C - J - Part Library - MDF.dxf",
          content: "0\nEOF\n",
          material: "MDF",
          pieces: 2,
          uniqueParts: 2,
          savedPath: null,
          bytesWritten: 0,
          replaced: false,
          copies: [],
          convertedDrawings: [{ partNumber: "IMPERIAL", fromUnits: "in", toUnits: "mm" }],
        },
      ],
    });
    await changeSettings(page, { dxfForCam: true });
    await page.locator('[data-parts-action="add"]').click();
    await row(page, 1).waitFor();
    for (const index of [0, 1]) await qty(page, index).fill("1");
    page.on("dialog", (dialog) => {
      // Only the blank names may be asked for; a units question would fail here.
      assert.equal(dialog.type(), "prompt", dialog.message());
      dialog.accept(dialog.defaultValue());
    });
    await page.locator('[data-parts-action="build"]').click();
    await page.locator("#part-generated .part-converted").waitFor();
    assert.equal(
      await page.locator("#part-generated .part-converted").textContent(),
      "Converted to mm: IMPERIAL (in).",
    );
    assert.deepEqual(page.problems, []);
    await page.close();
  });
});
