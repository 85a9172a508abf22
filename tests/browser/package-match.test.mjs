// The package screen never passes off an old package as the job's: it says when the package no
// longer matches the cut list or the job header, and a replaced job takes its package along.
import { describe, test } from "node:test";
import assert from "node:assert/strict";
import { readFile } from "node:fs/promises";
import { closeClean, gridCell, openSeeded, seededDocument, useBrowserSession } from "./support.mjs";

const session = useBrowserSession();
const staleText =
  "The cut list changed since this package was built. Regenerate to include the changes.";

function kitchen() {
  const doc = seededDocument({
    activePage: "production",
    job: { customer: "Acme", name: "Kitchen", material: "MDF", sheet: "49 x 97", user: "" },
  });
  Object.assign(doc.rows[0], {
    part: "Side",
    material: "MDF",
    qty: "2",
    width: "24",
    length: "30",
  });
  return doc;
}

const action = (page, label) => page.locator("#page-actions button", { hasText: label });
const nav = (page, name) => page.click(`#nav button[data-page="${name}"]`);
const banner = (page) => page.locator("#package-stale");
const stored = (page) => page.evaluate(() => JSON.parse(localStorage.getItem("kerfwise-v07")));

describe("the package screen", () => {
  test("says when the package no longer matches, and Regenerate brings it up to date", async () => {
    const page = await openSeeded(session, kitchen());
    await action(page, "Build CNC Files").click();
    await page.locator("#page-package.current").waitFor();
    assert.equal(await banner(page).isHidden(), true);

    const edits = [
      ["a quantity", () => gridCell(page, 0, "qty").fill("3")],
      [
        "the job header",
        async () => {
          await nav(page, "job");
          await page.fill("#job-name", "Kitchen 2");
          await page.click("#job-start");
        },
      ],
    ];
    for (const [what, edit] of edits) {
      await nav(page, "production");
      await edit();
      await nav(page, "package");
      // The screen may draw after the click returns; a banner that never comes fails here.
      await banner(page).waitFor({ state: "visible" });
      assert.equal(await page.textContent("#package-stale-text"), staleText, what);
      await page.click("#package-regenerate");
      await banner(page).waitFor({ state: "hidden" });
    }
    assert.equal(await page.textContent("#package-caption"), "Acme - Kitchen 2 is ready.");
    assert.match((await stored(page)).generated.labels, /Job: Kitchen 2/);

    // Typing the same value back makes the stored package current again.
    await nav(page, "production");
    await gridCell(page, 0, "qty").fill("4");
    await gridCell(page, 0, "qty").fill("3");
    await nav(page, "package");
    assert.equal(await banner(page).isHidden(), true);
    await closeClean(page);
  });

  test("a stale package delivered as it is still says it is stale", async () => {
    const page = await openSeeded(session, kitchen());
    await action(page, "Build CNC Files").click();
    await page.locator("#page-package.current").waitFor();
    await nav(page, "production");
    await gridCell(page, 0, "qty").fill("3");
    await nav(page, "package");
    const download = page.waitForEvent("download");
    await page.click("#download-labels");
    const labels = await readFile(await (await download).path(), "utf8");
    // The stored package is delivered on purpose: two labels of Side, not three.
    assert.equal(labels.match(/\nSide\n/g).length, 2);
    await banner(page).waitFor({ state: "visible" });
    assert.equal(await page.textContent("#package-stale-text"), staleText);
    assert.equal(await page.textContent("#package-caption"), "Acme - Kitchen is ready.");
    await closeClean(page);
  });

  test("a package restored with the job is checked against it", async () => {
    const page = await openSeeded(session, kitchen());
    await action(page, "Build CNC Files").click();
    await page.locator("#page-package.current").waitFor();
    await page.reload();
    await page.locator("#page-package.current").waitFor();
    assert.equal(await banner(page).isHidden(), true);
    await page.evaluate(() => {
      const doc = JSON.parse(localStorage.getItem("kerfwise-v07"));
      doc.rows[0].width = "25";
      localStorage.setItem("kerfwise-v07", JSON.stringify(doc));
    });
    await page.reload();
    await banner(page).waitFor({ state: "visible" });
    await closeClean(page);
  });

  test("the sample job takes the replaced job's package off screen and out of reach", async () => {
    const page = await openSeeded(session, kitchen());
    await action(page, "Build CNC Files").click();
    await page.locator("#page-package.current").waitFor();
    await nav(page, "job");
    await action(page, "Open Sample").click();
    await page.locator("#page-production.current").waitFor();
    assert.deepEqual((await stored(page)).generated, { dxf: {}, labels: "", report: "" });
    await nav(page, "package");
    assert.equal(
      await page.textContent("#package-caption"),
      "Generate the production package from the cut list.",
    );
    assert.deepEqual(await page.locator("#generated-files li").allTextContents(), [
      "No package generated yet.",
    ]);
    const downloads = [];
    page.on("download", (download) => downloads.push(download.suggestedFilename()));
    await page.click("#download-labels");
    await page.locator("#package-caption", { hasText: "Smith Kitchen is ready." }).waitFor();
    await page.waitForTimeout(300);
    assert.deepEqual(downloads, ["Sample Cabinet Shop - Smith Kitchen - Labels.txt"]);
    await closeClean(page);
  });
  test("names the DXF form and counts the pieces too small for a label", async () => {
    const doc = kitchen();
    doc.settings.dxfForCam = true;
    Object.assign(doc.rows[1], {
      part: "Plug",
      material: "MDF",
      qty: "3",
      width: "1",
      length: "1",
    });
    const page = await openSeeded(session, doc);
    await action(page, "Build CNC Files").click();
    await page.locator("#page-package.current").waitFor();
    assert.match(await page.textContent("#package-dxf-form"), /^DXF for CAM: inches declared/);
    assert.equal(await page.textContent("#package-too-small"), "3 pieces too small for a label");
    await nav(page, "production");
    await gridCell(page, 1, "length").fill("12");
    await nav(page, "package");
    // The count is of the files on offer, which stay as built until regenerated.
    assert.equal(await page.textContent("#package-too-small"), "3 pieces too small for a label");
    await page.click("#package-regenerate");
    assert.equal(await page.isHidden("#package-too-small"), true, "the plugs now have labels");
    await closeClean(page);
  });
});
