// The offcut inventory in the real window: a job laid out by the window's engine takes the
// rack's offcut, Mark as Cut takes it out of the database and puts the job's two leftovers in,
// the Offcuts screen lists them from the database and deletes and restores one, and undo puts
// the rack back as it was.
import { test } from "node:test";
import assert from "node:assert/strict";
import { join } from "node:path";
import { startApp, testOutput } from "./harness.mjs";

async function durableCopyKept(app) {
  await app.page.waitForFunction(
    () =>
      typeof globalThis.kerfwiseUnkeptJob === "function" && globalThis.kerfwiseUnkeptJob() === null,
  );
}

// Restarts the page on the test's own job document, numbered past the window's durable copy so
// the page takes it.
async function openWith(app, doc) {
  await app.page.evaluate((text) => {
    const sequence = Number(localStorage.getItem("kerfwise-v07-sequence") ?? 0) + 1000;
    localStorage.setItem("kerfwise-v07", text);
    localStorage.setItem("kerfwise-v07-sequence", String(sequence));
  }, JSON.stringify(doc));
  await app.page.reload();
  await app.page.locator("#page-home.current").waitFor();
  await durableCopyKept(app);
}

const row = (part, width, length) => ({
  part,
  material: "White Melamine",
  type: "",
  qty: "1",
  width,
  length,
  front: "",
  back: "",
  left: "",
  right: "",
  notes: "",
});

// A 40 x 90 panel fills a corner of a 49 x 97 sheet, leaving two leftovers of at least 5 x 20;
// a 20 x 50 side fits the rack's 21 x 51 offcut exactly (inside its 0.5 trim) and nowhere else
// on that sheet, so the cheapest layout cuts it from the offcut.
const job = {
  activePage: "home",
  job: { customer: "Lee", name: "Kitchen One", material: "White Melamine", sheet: "49 x 97" },
  rows: [row("Panel", "40", "90"), row("Side", "20", "50")],
  settings: {
    setupComplete: true,
    saveEachBuild: false,
    sheetLayouts: true,
    layoutRotation: false,
    layoutMargin: 0.5,
    layoutSpacing: 0.25,
    materials: [
      {
        name: "White Melamine",
        width: 49,
        length: 97,
        price: "60",
        offcutMinWidth: "5",
        offcutMinLength: "20",
      },
    ],
  },
};

const invoke = (page, name, args) =>
  page.evaluate(
    ([command, given]) => globalThis.kerfwiseBridge.invoke(command, given),
    [name, args],
  );

test("a job that uses the rack's offcut and puts two back, undone and marked again", async () => {
  const app = await startApp();
  try {
    const { page } = app;
    await openWith(app, job);
    const added = await invoke(page, "add_offcuts", {
      units: "in",
      offcuts: [{ material: "White Melamine", width: 21, length: 51, note: "rack" }],
    });
    const [rackOffcut] = added.offcuts;
    const rack = (await invoke(page, "list_offcuts", { units: "in" })).offcuts;
    assert.deepEqual(rack, [rackOffcut]);

    await page.click('#nav button[data-page="production"]');
    await page.locator("#page-actions button", { hasText: "Build CNC Files" }).click();
    await page.locator("#page-package.current").waitFor({ timeout: 30_000 });
    await page.locator("#offcuts-card:not([hidden])").waitFor({ timeout: 30_000 });
    const report = await page.evaluate(
      () => JSON.parse(localStorage.getItem("kerfwise-v07")).generated.report,
    );
    assert.match(report, new RegExp(`\\n {2}1 offcut: ${rackOffcut.code} \\(21 x 51\\)\\n`));
    // The offcut is charged at its share of a sheet's price by area: 1071 / 4753 of $60.
    assert.match(report, /\nWhite Melamine: 1 x 49 x 97 in sheet @ \$60\.00 = \$60\.00\n/);
    assert.match(report, /\nJob Total: \$73\.52\n$/);
    assert.equal(await page.locator(".dxf-preview .sheet-leftover").count(), 2);

    await page.click("#mark-cut");
    await page.locator("#undo-mark-cut:not([hidden])").waitFor();
    const afterCut = (await invoke(page, "list_offcuts", { units: "in" })).offcuts;
    assert.equal(afterCut.length, 2);
    for (const offcut of afterCut) {
      assert.notEqual(offcut.code, rackOffcut.code);
      assert.equal(offcut.material, "White Melamine");
      assert.equal(offcut.job, "Lee - Kitchen One");
      assert.ok(Math.min(offcut.width, offcut.length) >= 5, JSON.stringify(offcut));
      assert.ok(Math.max(offcut.width, offcut.length) >= 20, JSON.stringify(offcut));
    }

    // The Offcuts screen reads the database.
    await page.click('#nav button[data-page="offcuts"]');
    const rows = page.locator("#offcuts-rows tr[data-code]");
    await rows.nth(1).waitFor();
    assert.deepEqual(
      (await rows.evaluateAll((list) => list.map((entry) => entry.dataset.code))).sort(),
      afterCut.map((offcut) => offcut.code).sort(),
    );
    await app.screenshot(join(testOutput, "screenshots", "window-offcuts-screen.png"));
    // Deleted and put back under its own code, the database holds it as it was.
    const [first] = afterCut;
    await page
      .locator(`#offcuts-rows tr[data-code="${first.code}"] [data-offcut-action="delete"]`)
      .click();
    await page.locator("#offcuts-undo:not([hidden])").waitFor();
    assert.equal((await invoke(page, "list_offcuts", { units: "in" })).offcuts.length, 1);
    await page.click("#offcuts-undo");
    await page.locator(`#offcuts-rows tr[data-code="${first.code}"]`).waitFor();
    assert.deepEqual((await invoke(page, "list_offcuts", { units: "in" })).offcuts, afterCut);

    await page.click('#nav button[data-page="package"]');
    await page.click("#undo-mark-cut");
    await page.locator("#mark-cut:not([hidden])").waitFor();
    assert.deepEqual((await invoke(page, "list_offcuts", { units: "in" })).offcuts, rack);
    await page.click("#mark-cut");
    await page.locator("#undo-mark-cut:not([hidden])").waitFor();
    assert.equal((await invoke(page, "list_offcuts", { units: "in" })).offcuts.length, 2);
  } finally {
    await app.close();
  }
});
