// Part Library copies nested on sheets, in Chromium with a fake desktop bridge: the setting
// off by default and what turning it on asks of the builder, the drawing too large for its
// sheet marked in the list, the answer's sheets drawn as cutting diagrams with turned copies
// and a strip of thumbnails per material, and a build refused for a part too large.
import { test } from "node:test";
import assert from "node:assert/strict";
import { newPage, screenshot, useBrowserSession } from "./support.mjs";

const session = useBrowserSession();

function stored(key, partNumber, width, height, units = "in") {
  return {
    libraryKey: key,
    fileName: `${partNumber}.dxf`,
    partNumber,
    width,
    height,
    entityCount: 4,
    entityTypes: ["LWPOLYLINE"],
    warnings: [],
    supported: true,
    units,
  };
}

// An L-shaped side 30 by 20 and a bracket 10 by 6, each with its corner at the origin; the
// previews' Y points down.
const previews = {
  side: {
    minX: 0,
    minY: -20,
    width: 30,
    height: 20,
    path: "M0 0L30 0L30 -8L8 -8L8 -20L0 -20Z",
    boxes: [],
    points: [],
    notDrawn: [],
    complete: true,
  },
  bracket: {
    minX: 0,
    minY: -6,
    width: 10,
    height: 6,
    path: "M0 0L10 0L10 -6L0 -6ZM3 -3A1 1 0 0 0 5 -3",
    boxes: [],
    points: [],
    notDrawn: [],
    complete: true,
  },
  tower: {
    minX: 0,
    minY: -16575,
    width: 4000,
    height: 16575,
    path: "M0 0L4000 0L4000 -16575L0 -16575Z",
    outline: { width: 4000, height: 16575, closed: true },
  },
};

const parts = [
  stored("side", "SIDE-1", 30, 20),
  stored("bracket", "BRK-2", 10, 6),
  stored("tower", "TOWER", 4000, 16575, "mm"),
];

const sheetFile = (material, index, count, copies, extra = {}) => ({
  material,
  fileName: `Customer - Part Library Job - ${material} - Sheet ${index} of ${count}.dxf`,
  content: "0\nSECTION\n2\nENTITIES\n0\nENDSEC\n0\nEOF\n",
  pieces: copies.length,
  uniqueParts: new Set(copies.map((copy) => copy.libraryKey)).size,
  savedPath: null,
  bytesWritten: 0,
  sheet: { index, count, width: 49, length: 97, margin: 0.5, used: 0.25 },
  nesting: "outlines",
  copies,
  ...extra,
});

const nestedAnswer = [
  sheetFile("MDF", 1, 2, [
    { libraryKey: "side", x: 0.5, y: 0.5, rotation: 0 },
    { libraryKey: "side", x: 48.5, y: 21, rotation: 90 },
  ]),
  sheetFile("MDF", 2, 2, [{ libraryKey: "side", x: 0.5, y: 0.5, rotation: 0 }]),
  sheetFile(
    "White Melamine",
    1,
    1,
    [
      { libraryKey: "bracket", x: 0.5, y: 0.5, rotation: 0 },
      { libraryKey: "bracket", x: 21, y: 6.75, rotation: 180 },
    ],
    { nestedByBox: ["BRK-2"], nesting: "rectangles" },
  ),
];

async function openParts(page, answers) {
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
  await page.goto(session.server.url);
  await page.locator("#setup-skip").click();
}

const calls = (page, name) =>
  page.evaluate((n) => globalThis.__bridgeCalls.filter((call) => call.name === n), name);
const setAnswer = (page, name, value) =>
  page.evaluate(([n, v]) => (globalThis.__answers[n] = v), [name, value]);
const row = (page, index) => page.locator("#library-body tr").nth(index);
const notice = (page) => page.locator("#toast");

async function showScreen(page, name) {
  await page.locator(`#nav button[data-page="${name}"]`).click();
}

test("nesting: off by default, turned on in Settings, the list marks the drawing too large, the sheets are drawn", async () => {
  const page = await newPage(session.browser, { width: 1280, height: 1000 });
  await openParts(page, {
    pick_and_store_part_files: parts,
    preview_library_part: { byKey: previews },
    build_part_library_job: nestedAnswer,
  });
  await page.evaluate(async () => {
    const { change } = await import("./app/store.js");
    change("job", (doc) => Object.assign(doc.job, { customer: "Customer", name: "Job" }));
  });
  await showScreen(page, "parts");
  await page.locator('[data-parts-action="add"]').click();
  await row(page, 2).waitFor();
  await row(page, 1).locator("select").selectOption("White Melamine");
  await row(page, 0).locator("select").selectOption("MDF");
  // Off: no marking, and the build asks as it always did.
  assert.equal(await page.locator(".part-too-large").count(), 0);
  await page.locator('input[data-qty-index="0"]').fill("3");
  await page.locator('input[data-qty-index="1"]').fill("2");
  await page.locator('[data-parts-action="build"]').click();
  await page.waitForFunction(() =>
    globalThis.__bridgeCalls.some((call) => call.name === "build_part_library_job"),
  );
  const [plain] = await calls(page, "build_part_library_job");
  assert.equal("nestOnSheets" in plain.args, false);
  assert.equal("materials" in plain.args, false);

  await showScreen(page, "settings");
  await page.locator('#page-settings .settings-tab[data-tab="dxf"]').click();
  const nestSwitch = page.locator('[data-toggle="nestOnSheets"]');
  assert.equal(await nestSwitch.getAttribute("aria-checked"), "false");
  await nestSwitch.click();
  await page.locator("#setting-nestRotation").selectOption("half");
  await page.waitForFunction(() => {
    const settings = JSON.parse(localStorage.getItem("kerfwise-v07")).settings;
    return settings.nestOnSheets === true && settings.nestRotation === "half";
  });

  // The 4000 x 16575 mm drawing cannot lie on a 49 x 97 sheet in any turn.
  await showScreen(page, "parts");
  assert.deepEqual(await page.locator("#library-body .part-too-large").allTextContents(), [
    "too large for a 49 x 97 sheet",
  ]);
  assert.equal(await row(page, 2).locator(".part-too-large").count(), 1);
  await screenshot(page, "part-nesting-browser-list");

  await page.locator('[data-parts-action="build"]').click();
  await notice(page).filter({ hasText: "Nested on 3 sheet(s)" }).waitFor();
  assert.equal(
    await notice(page).textContent(),
    "Built 3 DXF file(s) with 5 pieces. Set an Output Folder in Settings for automatic saving." +
      " Nested on 3 sheet(s): MDF 2, White Melamine 1. Nested by their bounding rectangle: BRK-2.",
  );
  const nested = (await calls(page, "build_part_library_job")).at(-1).args;
  assert.equal(nested.nestOnSheets, true);
  assert.deepEqual(nested.materials, [
    {
      material: "MDF",
      sheet: { width: 49, length: 97 },
      margin: 0.5,
      spacing: 0.25,
      rotation: "half",
      grain: false,
    },
    {
      material: "White Melamine",
      sheet: { width: 49, length: 97 },
      margin: 0.5,
      spacing: 0.25,
      rotation: "half",
      grain: false,
    },
  ]);

  // Per material its sheets, each a thumbnail; the parts drawn by their box are named.
  const summary = page.locator("#part-nested-sheets");
  await summary.waitFor();
  assert.deepEqual(await summary.locator(".sheet-summary-facts").allInnerTexts(), [
    "MDF\n2 sheets · 3 pieces · 25% used",
    "White Melamine\n1 sheet · 2 pieces · 25% used",
  ]);
  assert.equal(await summary.locator(".sheet-thumb").count(), 3);
  assert.match(await summary.locator(".nested-by-box").textContent(), /BRK-2/);
  await summary.locator(".nested-part-sheets summary").click();
  assert.deepEqual(await summary.locator(".nested-part-sheets li").allInnerTexts(), [
    "SIDE-1 × 3: MDF · Sheet 1 of 2, MDF · Sheet 2 of 2",
    "BRK-2 × 2: White Melamine · Sheet 1 of 1",
  ]);

  // Each sheet file is a cutting diagram: the sheet 49 along x and 97 along y, each copy its
  // drawing moved and turned as answered.
  const first = page.locator(`.dxf-preview[data-file="${nestedAnswer[0].fileName}"]`);
  await first.locator("use").nth(1).waitFor();
  const sheet = first.locator("rect.sheet-waste");
  assert.deepEqual(
    await sheet.evaluate((rect) => ["x", "y", "width", "height"].map((k) => rect.getAttribute(k))),
    ["0", "-97", "49", "97"],
  );
  const transforms = (card) =>
    card.locator("use").evaluateAll((uses) => uses.map((u) => u.getAttribute("transform")));
  const hitArea = (card, index) =>
    card
      .locator(`.dxf-piece[data-piece="${index}"] .dxf-hit`)
      .evaluate((rect) => ["x", "y", "width", "height"].map((k) => Number(rect.getAttribute(k))));
  assert.deepEqual(await transforms(first), [
    "translate(0.5 -0.5)",
    "translate(48.5 -21) rotate(-90)",
  ]);
  // The side turned a quarter lies 20 wide and 30 tall, left of its corner.
  assert.deepEqual(await hitArea(first, 1), [28.5, -51, 20, 30]);
  assert.match(
    await first.locator(".dxf-preview-facts").innerText(),
    /^MDF · Sheet 1 of 2 · 25% used · 2 parts\s*SIDE-1 × 2$/,
  );
  const melamine = page.locator(`.dxf-preview[data-file="${nestedAnswer[2].fileName}"]`);
  await melamine.locator("use").nth(1).waitFor();
  assert.deepEqual(await transforms(melamine), [
    "translate(0.5 -0.5)",
    "translate(21 -6.75) rotate(-180)",
  ]);
  // The bracket turned a half lies left of and below its corner.
  assert.deepEqual(await hitArea(melamine, 1), [11, -6.75, 10, 6]);

  // A thumbnail brings its sheet's diagram into view.
  await summary.locator(".sheet-thumb").nth(2).click();
  await melamine.and(page.locator(".sheet-target")).waitFor();
  await summary.scrollIntoViewIfNeeded();
  await screenshot(page, "part-nesting-browser-sheets");

  // A part too large refuses the build with the builder's message naming it.
  await row(page, 2).locator("select").selectOption("Maple Plywood");
  await page.locator('input[data-qty-index="2"]').fill("1");
  const refusal =
    "TOWER (4000 x 16575 mm) is too large for a 49 x 97 MDF sheet less its 0.5 trim in any allowed turn.";
  await setAnswer(page, "build_part_library_job", { error: refusal });
  await page.locator('[data-parts-action="build"]').click();
  await notice(page).filter({ hasText: "Part Library build failed" }).waitFor();
  assert.equal(await notice(page).textContent(), `Part Library build failed: ${refusal}`);

  // Off again: no marking.
  await showScreen(page, "settings");
  await page.locator('[data-toggle="nestOnSheets"]').click();
  await showScreen(page, "parts");
  assert.equal(await page.locator(".part-too-large").count(), 0);
  assert.deepEqual(page.problems, []);
  await page.context().close();
});
