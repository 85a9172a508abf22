// A full local store never loses the cut list silently: the package's files go first (they can
// be made again), and when even the rest does not fit a message stays until it does.
import { test } from "node:test";
import assert from "node:assert/strict";
import { closeClean, gridCell, openSeeded, seededDocument, useBrowserSession } from "./support.mjs";

const session = useBrowserSession();
const stored = (page) => page.evaluate(() => JSON.parse(localStorage.getItem("kerfwise-v07")));
const warning = (page) => page.locator("#storage-warning");
// A large job is written once the frame after a change is drawn: wait for that write.
const storedPart = (page, row, part) =>
  page.waitForFunction(
    ([r, text]) => JSON.parse(localStorage.getItem("kerfwise-v07")).rows[r].part === text,
    [row, part],
  );

test("a package too large for local storage is dropped from it, the cut list kept", async () => {
  const doc = seededDocument({ activePage: "production" });
  // 12,000 pieces make about 8 million characters of package: more than the store holds.
  Object.assign(doc.rows[0], { part: "Side", qty: "12000", width: "24", length: "30" });
  const page = await openSeeded(session, doc);
  await page.locator("#page-actions button", { hasText: "Build CNC Files" }).click();
  await page
    .locator("#toast", {
      hasText:
        "Local storage is full: the job is kept without the package's files. Build CNC Files makes them again.",
    })
    .waitFor();
  assert.deepEqual((await stored(page)).generated, { dxf: {}, labels: "", report: "" });

  await page.click('#nav button[data-page="production"]');
  await gridCell(page, 1, "part").fill("Edited after the build");
  await storedPart(page, 1, "Edited after the build");
  assert.equal(await warning(page).isHidden(), true);
  await page.reload();
  assert.equal(await gridCell(page, 1, "part").inputValue(), "Edited after the build");
  assert.equal(await page.textContent("#stat-pieces"), "12000");
  await closeClean(page);
});

test("a cut list too large to keep says so until it fits again", async () => {
  const page = await openSeeded(session, seededDocument({ activePage: "production" }));
  await gridCell(page, 0, "part").fill("Kept");
  const typeNotes = (text) =>
    gridCell(page, 0, "notes").evaluate((control, value) => {
      control.value = value;
      control.dispatchEvent(new Event("input", { bubbles: true }));
    }, text);
  await typeNotes("n".repeat(6_000_000));
  assert.equal(await warning(page).isVisible(), true);
  assert.equal(
    await warning(page).textContent(),
    "This job is too large to keep automatically. Save Job to keep a copy.",
  );
  // The store still holds the last document that fitted.
  assert.equal((await stored(page)).rows[0].part, "Kept");
  await gridCell(page, 0, "part").fill("Still too large");
  assert.equal(await warning(page).isVisible(), true);
  await typeNotes("short");
  await warning(page).waitFor({ state: "hidden" });
  await storedPart(page, 0, "Still too large");
  page.problems = page.problems.filter((problem) => !problem.includes("Local storage refused"));
  await closeClean(page);
});
