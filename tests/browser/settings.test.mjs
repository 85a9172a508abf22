// The settings screen driven as a user would: every change applies at once to the page and
// the stored job document; the materials editor carries renames and deletions into the rows;
// the output folder comes from the desktop dialog or, without it, from a text prompt.
import { describe, test } from "node:test";
import assert from "node:assert/strict";
import {
  bridgeCalls,
  installFakeBridge,
  newPage,
  screenshot,
  useBrowserSession,
  seedStoredDocument,
} from "./support.mjs";

const session = useBrowserSession();

function row(part, material) {
  const cells = ["type", "qty", "width", "length", "front", "back", "left", "right", "notes"];
  return { part, material, ...Object.fromEntries(cells.map((key) => [key, ""])) };
}

// A shop that has finished setup, with MDF as the default and the job's material, two MDF rows
// and a library part of MDF; the page opens on Settings.
function storedDocument(setupComplete = true) {
  const rows = [row("Side", "MDF"), row("Top", "MDF"), row("Door", "White Melamine")];
  while (rows.length < 28) rows.push(row("", "White Melamine"));
  return {
    activePage: "settings",
    job: { customer: "Acme", name: "Kitchen", material: "MDF", sheet: "49 x 97", user: "" },
    rows,
    partLibrary: [{ libraryKey: "k1", partNumber: "P-1", description: "", material: "MDF" }],
    settings: { setupComplete, defaultMaterial: "MDF" },
  };
}

// A fresh page on the settings screen; `bridge` maps command names to answers of a fake
// desktop bridge ({ error } rejects), and every call is recorded.
async function openSettings({ bridge, setupComplete = true } = {}) {
  const page = await newPage(session.browser);
  if (bridge) await installFakeBridge(page, bridge);
  await seedStoredDocument(page, storedDocument(setupComplete));
  await page.goto(session.server.url);
  await page.locator("#page-settings .settings-tab").first().waitFor({ state: "attached" });
  return page;
}

function screen(page) {
  return page.locator("#page-settings");
}

// Shows a screen and waits until it is, as a user would before reading it.
async function showScreen(page, title) {
  await page.locator("#nav button", { hasText: title }).click();
  await page.locator("#page-title", { hasText: title }).waitFor();
}

function stored(page) {
  return page.evaluate(() => JSON.parse(localStorage.getItem("kerfwise-v07")));
}

function rootVariable(page, name) {
  return page.evaluate(
    (variable) => getComputedStyle(document.documentElement).getPropertyValue(variable).trim(),
    name,
  );
}

function notice(page) {
  return page.locator("#toast").textContent();
}

async function tab(page, label) {
  await page.locator("#page-settings .settings-tab", { hasText: label }).click();
}

function materialEntry(page, name) {
  return page
    .locator(".settings-material")
    .filter({ has: page.locator("strong").getByText(name, { exact: true }) });
}

async function gridMaterials(page) {
  await showScreen(page, "Production");
  const cells = page.locator('#sheet-body .cell[data-col="1"]');
  return cells.evaluateAll((lists) => lists.map((list) => list.value));
}

describe("appearance applies at once", () => {
  test("theme presets set both colours, Custom keeps them, a picked colour keeps the theme", async () => {
    const page = await openSettings();
    await tab(page, "Appearance");
    const primaryButton = page.locator("#page-settings .btn.primary").first();
    await screen(page).getByLabel("Theme Preset").selectOption("Shop Green");
    assert.equal(await rootVariable(page, "--accent"), "#0f766e");
    assert.equal(await rootVariable(page, "--accent2"), "#365314");
    await tab(page, "Materials");
    assert.equal(
      await primaryButton.evaluate((button) => getComputedStyle(button).backgroundColor),
      "rgb(15, 118, 110)",
    );
    await tab(page, "Appearance");
    await screen(page).getByLabel("Theme Preset").selectOption("Custom");
    let settings = (await stored(page)).settings;
    assert.deepEqual(
      [settings.theme, settings.accent, settings.accent2],
      ["Custom", "#0f766e", "#365314"],
    );

    await screen(page).getByLabel("Theme Preset").selectOption("Graphite");
    await screen(page).getByLabel("Primary Color").fill("#aa3300");
    settings = (await stored(page)).settings;
    assert.deepEqual(
      [settings.theme, settings.accent, settings.accent2],
      ["Graphite", "#aa3300", "#0f766e"],
    );
    assert.equal(await rootVariable(page, "--accent"), "#aa3300");
    assert.equal(await screen(page).getByLabel("Theme Preset").inputValue(), "Graphite");
    assert.deepEqual(page.problems, []);
  });

  test("display scale is stored as a number and sets the base text size; an odd scale is applied but not chosen", async () => {
    const page = await openSettings();
    await tab(page, "Appearance");
    await screen(page).getByLabel("Display Scale").selectOption({ label: "Larger" });
    assert.equal((await stored(page)).settings.fontScale, 1.08);
    const baseSize = () => page.evaluate(() => getComputedStyle(document.documentElement).fontSize);
    assert.equal(await baseSize(), "15.12px");

    await page.evaluate(() => {
      const document = JSON.parse(localStorage.getItem("kerfwise-v07"));
      document.settings.fontScale = 1.1;
      localStorage.setItem("kerfwise-v07", JSON.stringify(document));
    });
    await page.reload();
    await tab(page, "Appearance");
    assert.equal(await baseSize(), "15.4px");
    assert.equal(
      await screen(page)
        .getByLabel("Display Scale")
        .evaluate((list) => list.selectedIndex),
      -1,
    );
  });

  test("a colour that is no colour falls back to the default instead of reaching the page", async () => {
    const page = await openSettings();
    await page.evaluate(() => {
      const document = JSON.parse(localStorage.getItem("kerfwise-v07"));
      document.settings.accent = "url(http://127.0.0.1:9/x.png)";
      document.settings.accent2 = "";
      localStorage.setItem("kerfwise-v07", JSON.stringify(document));
    });
    await page.reload();
    await page.locator("#page-settings .settings-tab").first().waitFor();
    assert.equal(await rootVariable(page, "--accent"), "#2563eb");
    assert.equal(await rootVariable(page, "--accent2"), "#0f766e");
  });
});

test("a job file from another computer brings its materials and keeps this computer's settings", async () => {
  const page = await openSettings();
  await screen(page).getByLabel("Company Name").fill("Old Shop");
  await screen(page).getByLabel("Default File Location").fill("D:/CNC");
  const file = {
    job: { customer: "Birch", name: "Bath", material: "Baltic Birch" },
    rows: [row("Vanity Side", "Baltic Birch")],
    settings: {
      companyName: "Birch & Co",
      outputFolder: "C:/Users/birch/Jobs",
      theme: "Shop Green",
      accent: "#0f766e",
      materials: [{ name: "Baltic Birch", width: 60, length: 60 }],
      defaultMaterial: "Baltic Birch",
    },
  };
  await showScreen(page, "Home");
  const chooser = page.waitForEvent("filechooser");
  await page.locator("#page-actions button", { hasText: "Open Job File" }).click();
  await (
    await chooser
  ).setFiles({
    name: "Birch - Bath.json",
    mimeType: "application/json",
    buffer: Buffer.from(JSON.stringify(file)),
  });
  await page
    .locator("#toast", {
      hasText:
        "Job file opened. Its default material and materials settings came with it. " +
        "This computer's company name, output folder and appearance stayed.",
    })
    .waitFor();
  const settings = (await stored(page)).settings;
  assert.equal(settings.outputFolder, "D:/CNC");
  assert.equal(settings.defaultMaterial, "Baltic Birch");
  await showScreen(page, "Settings");
  assert.equal(await screen(page).getByLabel("Company Name").inputValue(), "Old Shop");
  assert.equal(await screen(page).getByLabel("Default File Location").inputValue(), "D:/CNC");
  assert.equal(await rootVariable(page, "--accent"), "#2563eb");
  await tab(page, "Materials");
  assert.match(await materialEntry(page, "Baltic Birch").textContent(), /60 x 60 - Default/);
  assert.deepEqual(page.problems, []);
});

describe("switches and typed values", () => {
  test("dense grid switch changes the grid's text size and keeps General shown", async () => {
    const page = await openSettings();
    const gridSize = async () => {
      await showScreen(page, "Production");
      const size = await page
        .locator("#sheet-body .cell")
        .first()
        .evaluate((cell) => getComputedStyle(cell).fontSize);
      await showScreen(page, "Settings");
      return size;
    };
    const denseSwitch = screen(page).getByRole("switch", { name: "Dense production grid" });
    assert.equal(await gridSize(), "13px");
    await denseSwitch.click();
    assert.equal((await stored(page)).settings.denseGrid, false);
    assert.equal(await denseSwitch.getAttribute("aria-checked"), "false");
    assert.equal(await gridSize(), "14px");
    assert.equal(
      await page.locator("#page-settings .settings-tab.active").textContent(),
      "General",
    );
    await denseSwitch.click();
    assert.equal(await gridSize(), "13px");
  });

  test("a switch on DXF Output keeps that tab shown and highlighted; typed numbers are stored as typed", async () => {
    const page = await openSettings();
    await tab(page, "DXF Output");
    await screen(page).getByRole("switch", { name: "Include text inside rectangles" }).click();
    assert.equal((await stored(page)).settings.includeDxfText, false);
    await assert.doesNotReject(page.getByText("Spacing Between Parts").waitFor());
    const active = page.locator("#page-settings .settings-tab.active");
    assert.equal(await active.textContent(), "DXF Output");
    assert.equal(await page.locator('[data-panel="general"]').isHidden(), true);

    const spacing = screen(page).getByLabel("Spacing Between Parts");
    await spacing.fill("");
    await spacing.pressSequentially("2.5");
    assert.equal((await stored(page)).settings.dxfSpacing, "2.5");
    assert.equal(await spacing.evaluate((field) => field === document.activeElement), true);

    for (const [label, key] of [
      ["Door edge preset", "autoDoorEdges"],
      ["Shelf edge preset", "autoShelfFront"],
    ]) {
      await screen(page).getByRole("switch", { name: label }).click();
      assert.equal((await stored(page)).settings[key], false, key);
    }
    await screen(page).getByRole("switch", { name: "DXF for CAM" }).click();
    assert.equal((await stored(page)).settings.dxfForCam, true);
    await screen(page).getByLabel("DXF Label Min Size").fill("0.3");
    assert.equal((await stored(page)).settings.dxfLabelMin, "0.3");
  });

  test("sheet layout settings start off at their defaults and apply at once", async () => {
    const page = await openSettings();
    await tab(page, "DXF Output");
    const layouts = screen(page).getByRole("switch", { name: "Lay pieces out on sheets" });
    const turning = screen(page).getByRole("switch", { name: "Pieces may be turned" });
    assert.equal(await layouts.getAttribute("aria-checked"), "false");
    assert.equal(await turning.getAttribute("aria-checked"), "true");
    assert.equal(await screen(page).getByLabel("Cuts").inputValue(), "free");
    assert.equal(await screen(page).getByLabel("Bit or Kerf Width").inputValue(), "0.25");
    assert.equal(await screen(page).getByLabel("Trim at Sheet Edges").inputValue(), "0.5");

    await layouts.click();
    await turning.click();
    await screen(page).getByLabel("Cuts").selectOption("guillotine");
    await screen(page).getByLabel("Bit or Kerf Width").fill("0.125");
    await screen(page).getByLabel("Trim at Sheet Edges").fill("0.375");
    const { settings } = await stored(page);
    assert.deepEqual(
      [
        settings.sheetLayouts,
        settings.layoutRotation,
        settings.layoutCuts,
        settings.layoutSpacing,
        settings.layoutMargin,
      ],
      [true, false, "guillotine", "0.125", "0.375"],
    );
  });

  test("messages are stored one per line without blank lines; the box keeps what was typed", async () => {
    const page = await openSettings();
    await tab(page, "Assistant");
    assert.equal(
      await page.locator("#page-settings h2:visible").textContent(),
      "Kerfwise Assistant",
    );
    const box = page.getByRole("textbox", { name: "Quotes and Messages" });
    const typed = "Cut the right part next.\n\n   \n  Measure twice.  ";
    await box.fill(typed);
    assert.deepEqual((await stored(page)).settings.quotes, [
      "Cut the right part next.",
      "Measure twice.",
    ]);
    assert.equal(await box.inputValue(), typed);
    await page.getByRole("button", { name: "Save Settings" }).click();
    assert.equal(await notice(page), "Settings saved.");
  });
});

describe("units", () => {
  // A job with sizes typed three ways, one that is no number, and the defaults elsewhere.
  function sizedDocument() {
    const sized = (part, width, length) => ({ ...row(part, "MDF"), qty: "2", width, length });
    const doc = storedDocument();
    doc.rows.splice(
      0,
      2,
      { ...sized("Side", "23 1/2", "30"), front: "X" },
      sized("Top", "14.75", "abc"),
    );
    doc.settings.dxfSpacing = "2";
    return doc;
  }

  async function openSized() {
    const page = await newPage(session.browser);
    await seedStoredDocument(page, sizedDocument());
    await page.goto(session.server.url);
    await page.locator("#setting-units").waitFor();
    return page;
  }

  test("millimetres convert the job in one step that Ctrl+Z takes back", async () => {
    const page = await openSized();
    await page.locator("#setting-units").selectOption("mm");
    assert.equal(
      await notice(page),
      "Units changed to millimetres. Converted: 3 sizes in 2 rows, the job's sheet size, " +
        "the default sheet size, the sheet sizes of White Melamine, Maple Plywood, Rift White " +
        "Oak and MDF, the spacing between parts, the DXF label min size, the DXF label max " +
        "size, the bit or kerf width and the trim at sheet edges. Left as typed, not read as " +
        "sizes: 1 size in 1 row. Ctrl+Z changes it back.",
    );
    const metric = await stored(page);
    assert.equal(metric.settings.units, "mm");
    assert.deepEqual(
      metric.rows.slice(0, 2).map((entry) => [entry.width, entry.length]),
      [
        ["596.9", "762"],
        ["374.65", "abc"],
      ],
    );
    assert.equal(metric.job.sheet, "1244.6 x 2463.8");
    assert.deepEqual(metric.settings.materials[0], {
      name: "White Melamine",
      width: 1244.6,
      length: 2463.8,
    });
    assert.equal(metric.settings.dxfSpacing, "50.8");
    assert.equal(await page.locator("#setting-units").inputValue(), "mm");
    await showScreen(page, "Production");
    // 2 pieces banded along their 762 mm length.
    assert.equal(await page.locator("#stat-banding").textContent(), "1.5 m");

    await page.keyboard.press("Control+z");
    await page.locator("#stat-banding", { hasText: "LF" }).waitFor();
    const back = await stored(page);
    assert.deepEqual(back.rows, sizedDocument().rows);
    assert.equal(back.settings.units, "in");
    assert.equal(back.job.sheet, "49 x 97");
    assert.equal(back.settings.dxfSpacing, "2");
    assert.deepEqual(back.settings.materials[3], { name: "MDF", width: 49, length: 97 });
    assert.deepEqual(page.problems, []);
  });

  test("inches to millimetres and back give every size and setting as typed", async () => {
    const page = await openSized();
    const before = await stored(page);
    await page.locator("#setting-units").selectOption("mm");
    await page.locator("#toast", { hasText: "Units changed to millimetres." }).waitFor();
    await page.locator("#setting-units").selectOption("in");
    await page.locator("#toast", { hasText: "Units changed to inches." }).waitFor();
    const after = await stored(page);
    assert.deepEqual(after.rows, before.rows);
    assert.deepEqual(after.job, before.job);
    assert.deepEqual(after.settings, before.settings);
    // Ctrl+Z takes the last switch back alone: the job is in millimetres again.
    await showScreen(page, "Production");
    await page.keyboard.press("Control+z");
    await page.locator("#stat-banding", { hasText: " m" }).waitFor();
    assert.equal((await stored(page)).rows[0].width, "596.9");
    assert.deepEqual(page.problems, []);
  });

  test("a job without rows takes the metric defaults, and the inch ones coming back", async () => {
    const page = await newPage(session.browser);
    await seedStoredDocument(page, { activePage: "settings", settings: { setupComplete: true } });
    await page.goto(session.server.url);
    await page.locator("#setting-units").selectOption("mm");
    assert.equal(
      await notice(page),
      "Units changed to millimetres. Metric defaults: the job's sheet size, the default sheet " +
        "size, the sheet sizes of White Melamine, Maple Plywood, Rift White Oak and MDF, the " +
        "spacing between parts, the DXF label min size, the DXF label max size, the bit or " +
        "kerf width and the trim at sheet edges. Ctrl+Z changes it back.",
    );
    const metric = await stored(page);
    assert.equal(metric.job.sheet, "1220 x 2440");
    assert.equal(metric.settings.defaultSheet, "1220 x 2440");
    assert.deepEqual(
      metric.settings.materials.map(({ width, length }) => `${width} x ${length}`),
      ["1220 x 2440", "1220 x 2440", "1220 x 2440", "1220 x 2440"],
    );
    assert.deepEqual(
      [metric.settings.dxfSpacing, metric.settings.dxfLabelMin, metric.settings.dxfLabelMax],
      [50, 5.5, 32],
    );
    await page.locator("#setting-units").selectOption("in");
    const inches = await stored(page);
    assert.equal(inches.job.sheet, "49 x 97");
    assert.deepEqual(inches.settings.materials[0], {
      name: "White Melamine",
      width: 49,
      length: 97,
    });
    assert.equal(inches.settings.dxfSpacing, 2);
  });
  test("first-run setup in millimetres starts the shop on metric sheets", async () => {
    const page = await newPage(session.browser);
    await seedStoredDocument(page, { activePage: "home" });
    await page.goto(session.server.url);
    await page.locator("#setup-overlay").waitFor({ state: "visible" });
    assert.equal(await page.locator("#setup-sheet").inputValue(), "49 x 97");
    await page.selectOption("#setup-units", "mm");
    assert.equal(await page.locator("#setup-sheet").inputValue(), "1220 x 2440");
    await page.fill("#setup-user", "Ana");
    await page.click("#setup-save");
    await page.locator("#setup-overlay").waitFor({ state: "hidden" });
    const { settings, job } = await stored(page);
    assert.deepEqual(
      [settings.units, settings.defaultSheet, job.sheet, settings.defaultUser],
      ["mm", "1220 x 2440", "1220 x 2440", "Ana"],
    );
    assert.deepEqual(settings.materials[1], { name: "Maple Plywood", width: 1220, length: 2440 });
    assert.equal(settings.dxfSpacing, 50);
    assert.deepEqual(page.problems, []);
  });
});

describe("materials editor", () => {
  test("renaming the default material renames the default and the rows; library parts keep theirs", async () => {
    const page = await openSettings();
    await tab(page, "Materials");
    await materialEntry(page, "MDF").click();
    assert.match(await materialEntry(page, "MDF").textContent(), /49 x 97 - Default/);
    await screen(page).getByLabel("Material Name").fill("  MDF Premium ");
    await screen(page).getByLabel("Sheet Width").fill("");
    await screen(page).getByLabel("Sheet Length").fill(" 96 ");
    await page.getByRole("button", { name: "Save", exact: true }).click();
    assert.equal(await notice(page), "Material updated.");

    const document = await stored(page);
    assert.deepEqual(document.settings.materials[3], {
      name: "MDF Premium",
      width: 49,
      length: "96",
    });
    assert.equal(document.settings.defaultMaterial, "MDF Premium");
    assert.equal(document.job.material, "MDF Premium");
    assert.deepEqual(
      document.rows.slice(0, 4).map((row) => row.material),
      ["MDF Premium", "MDF Premium", "White Melamine", "White Melamine"],
    );
    assert.equal(document.rows.filter((row) => row.material === "MDF").length, 0);
    assert.equal(document.partLibrary[0].material, "MDF");
    assert.deepEqual((await gridMaterials(page)).slice(0, 2), ["MDF Premium", "MDF Premium"]);
    assert.match(await materialEntry(page, "MDF Premium").textContent(), /49 x 96 - Default/);
    assert.deepEqual(page.problems, []);
  });

  test("a material marked as having grain carries the mark; unmarked records stay as they were", async () => {
    const page = await openSettings();
    await tab(page, "Materials");
    await materialEntry(page, "MDF").click();
    const grain = screen(page).getByRole("switch", { name: "Has grain" });
    assert.equal(await grain.getAttribute("aria-checked"), "false");
    await grain.click();
    let materials = (await stored(page)).settings.materials;
    assert.deepEqual(materials[3], { name: "MDF", width: 49, length: 97, grain: true });
    assert.equal("grain" in materials[0], false);
    await screen(page).getByRole("switch", { name: "Has grain" }).click();
    materials = (await stored(page)).settings.materials;
    assert.deepEqual(materials[3], { name: "MDF", width: 49, length: 97 });
  });

  test("a blank name is refused and nothing changes", async () => {
    const page = await openSettings();
    await tab(page, "Materials");
    const before = await stored(page);
    await screen(page).getByLabel("Material Name").fill("   ");
    await page.getByRole("button", { name: "Save", exact: true }).click();
    assert.equal(await notice(page), "Material name cannot be blank.");
    assert.deepEqual((await stored(page)).settings.materials, before.settings.materials);
    assert.equal(await materialEntry(page, "White Melamine").count(), 1);
  });

  test("deleting asks first; the rows of a deleted default take the new first material", async () => {
    const page = await openSettings();
    await tab(page, "Materials");
    // The default moves to the first material, then the first material is deleted.
    await materialEntry(page, "White Melamine").click();
    await page.getByRole("button", { name: "Set As Default" }).click();
    assert.equal(await notice(page), "White Melamine set as default.");

    const questions = [];
    page.once("dialog", (dialog) => (questions.push(dialog.message()), dialog.dismiss()));
    await page.getByRole("button", { name: "Delete Material" }).click();
    assert.equal(await materialEntry(page, "White Melamine").count(), 1);

    page.once("dialog", (dialog) => (questions.push(dialog.message()), dialog.accept()));
    await page.getByRole("button", { name: "Delete Material" }).click();
    const question =
      "Delete White Melamine? The 1 row using it will switch to the default material, " +
      "Maple Plywood.";
    assert.deepEqual(questions, [question, question]);
    assert.equal(await notice(page), "Material deleted.");
    const document = await stored(page);
    assert.equal(document.settings.defaultMaterial, "Maple Plywood");
    assert.deepEqual(
      document.rows.slice(0, 4).map((row) => row.material),
      ["MDF", "MDF", "Maple Plywood", "Maple Plywood"],
    );
    assert.equal(document.rows.filter((row) => row.material === "White Melamine").length, 0);
    assert.match(await materialEntry(page, "Maple Plywood").textContent(), /- Default/);

    // One Ctrl+Z brings back the material, the default and every row's material.
    await page.keyboard.press("Control+z");
    await materialEntry(page, "White Melamine").waitFor();
    const restored = await stored(page);
    assert.equal(restored.settings.defaultMaterial, "White Melamine");
    assert.deepEqual(restored.rows, storedDocument().rows);
    assert.deepEqual(
      restored.settings.materials.map((material) => material.name),
      ["White Melamine", "Maple Plywood", "Rift White Oak", "MDF"],
    );
    assert.deepEqual(await gridMaterials(page).then((list) => list.slice(0, 4)), [
      "MDF",
      "MDF",
      "White Melamine",
      "White Melamine",
    ]);
    assert.deepEqual(page.problems, []);
  });

  test("deleting the last entry selects the new last one; the only material cannot be deleted", async () => {
    const page = await openSettings();
    await tab(page, "Materials");
    page.on("dialog", (dialog) => dialog.accept());
    await materialEntry(page, "MDF").click();
    await page.getByRole("button", { name: "Delete Material" }).click();
    assert.equal(await screen(page).getByLabel("Material Name").inputValue(), "Rift White Oak");
    assert.equal(
      await page.locator(".settings-material.selected strong").textContent(),
      "Rift White Oak",
    );
    const document = await stored(page);
    assert.equal(document.job.material, document.settings.defaultMaterial);

    for (let left = 3; left > 1; left -= 1) {
      await page.getByRole("button", { name: "Delete Material" }).click();
    }
    assert.equal(await page.locator(".settings-material").count(), 1);
    await page.getByRole("button", { name: "Delete Material" }).click();
    assert.equal(await notice(page), "Keep at least one material.");
    assert.equal(await page.locator(".settings-material").count(), 1);
  });

  test("names with markup show as text in the list, the card and the default choice", async () => {
    const page = await openSettings();
    await tab(page, "Materials");
    await page.getByRole("button", { name: "Add Material" }).click();
    assert.equal(await screen(page).getByLabel("Material Name").inputValue(), "New Material");
    const name = `<img src=x onerror="window.__hit=1">"'&`;
    await screen(page).getByLabel("Material Name").fill(name);
    await page.getByRole("button", { name: "Save", exact: true }).click();
    assert.equal(await materialEntry(page, name).count(), 1);
    assert.equal(await screen(page).getByLabel("Material Name").inputValue(), name);
    await tab(page, "General");
    const choices = await screen(page)
      .getByLabel("Default Material")
      .locator("option")
      .allTextContents();
    assert.equal(choices.at(-1), name);
    assert.equal(await page.evaluate(() => window.__hit), undefined);
    assert.equal(await page.locator("#page-settings img").count(), 0);
    assert.deepEqual(page.problems, []);
  });
});

describe("output folder", () => {
  test("the desktop folder dialog fills the field and the settings", async () => {
    const page = await openSettings({ bridge: { pick_output_folder: "D:\\CNC Output" } });
    await screen(page).getByRole("button", { name: "Browse" }).click();
    await page.getByText("Output folder selected.").waitFor();
    assert.equal(
      await screen(page).getByLabel("Default File Location").inputValue(),
      "D:\\CNC Output",
    );
    assert.equal((await stored(page)).settings.outputFolder, "D:\\CNC Output");
    assert.deepEqual(await bridgeCalls(page), [{ name: "pick_output_folder", args: {} }]);
  });

  test("a folder chosen in the setup dialog shows on the settings screen even when setup is skipped", async () => {
    const page = await openSettings({
      bridge: { pick_output_folder: "/srv/shop" },
      setupComplete: false,
    });
    await page.locator("#setup-browse").click();
    await page.locator("#toast", { hasText: "Output folder selected." }).waitFor();
    assert.equal(await page.locator("#setup-folder").inputValue(), "/srv/shop");
    await page.getByRole("button", { name: "Skip For Now" }).click();
    assert.equal(await screen(page).getByLabel("Default File Location").inputValue(), "/srv/shop");
    assert.equal((await stored(page)).settings.outputFolder, "/srv/shop");
  });

  test("a cancelled dialog changes nothing and asks nothing", async () => {
    const page = await openSettings({ bridge: { pick_output_folder: null } });
    let asked = false;
    page.on("dialog", (dialog) => ((asked = true), dialog.dismiss()));
    await screen(page).getByRole("button", { name: "Browse" }).click();
    await page.waitForFunction(() => window.__bridgeCalls.length === 1);
    await page.waitForTimeout(200);
    assert.equal(asked, false);
    assert.equal(await screen(page).getByLabel("Default File Location").inputValue(), "");
    assert.equal((await stored(page)).settings.outputFolder, "");
  });

  // Answers the next text prompt (null cancels it) and records what it asked.
  function answerPrompt(page, answer, asked) {
    return new Promise((done) =>
      page.once("dialog", (dialog) => {
        asked.push([dialog.type(), dialog.message(), dialog.defaultValue()]);
        (answer === null ? dialog.dismiss() : dialog.accept(answer)).then(done);
      }),
    );
  }

  for (const [name, bridge] of [
    ["without the desktop bridge", undefined],
    ["when the folder dialog fails", { pick_output_folder: { error: "no dialog" } }],
  ]) {
    test(`${name}, the path is asked for by text prompt and stored trimmed`, async () => {
      const page = await openSettings({ bridge });
      const question = "Paste the folder path where Kerfwise should save output files:";
      const asked = [];
      const browse = screen(page).getByRole("button", { name: "Browse" });
      let answered = answerPrompt(page, "   /srv/cnc/output  ", asked);
      await browse.click();
      await answered;
      await page.waitForFunction(
        () => document.getElementById("settings-output-folder").value === "/srv/cnc/output",
      );
      assert.equal((await stored(page)).settings.outputFolder, "/srv/cnc/output");

      answered = answerPrompt(page, null, asked);
      await browse.click();
      await answered;
      assert.deepEqual(asked, [
        ["prompt", question, ""],
        ["prompt", question, "/srv/cnc/output"],
      ]);
      assert.equal(
        await screen(page).getByLabel("Default File Location").inputValue(),
        "/srv/cnc/output",
      );
      assert.equal((await stored(page)).settings.outputFolder, "/srv/cnc/output");
    });
  }
});

test("screenshot of the settings screen", async () => {
  const page = await openSettings();
  await screenshot(page, "settings");
});
