// A large job is written once the frame after a change is drawn, not at every keystroke; what
// reads the written document (a reload, the window closing) still gets the last keystroke.
import { test } from "node:test";
import assert from "node:assert/strict";
import { closeClean, gridCell, openSeeded, seededDocument, useBrowserSession } from "./support.mjs";

const session = useBrowserSession();

function largeJob() {
  const doc = seededDocument({ activePage: "production" });
  doc.rows[5].notes = "n".repeat(70_000);
  return doc;
}

// Types into a cell and, in the same task, before any later write could run, reloads the page
// ("reload") or answers what the window keeps when it closes ("close").
const typeAndLeave = (control, text, leave) =>
  control.evaluate(
    (element, [value, how]) => {
      element.value = value;
      element.dispatchEvent(new Event("input", { bubbles: true }));
      if (how === "reload") return location.reload();
      return globalThis.kerfwiseUnkeptJob();
    },
    [text, leave],
  );

const stored = (page) =>
  page.evaluate(() => ({
    part: JSON.parse(localStorage.getItem("kerfwise-v07")).rows[0].part,
    sequence: Number(localStorage.getItem("kerfwise-v07-sequence")),
  }));

test("a reload right after a keystroke in a large job keeps that keystroke", async () => {
  const page = await openSeeded(session, largeJob());
  await Promise.all([
    page.waitForEvent("load"),
    typeAndLeave(gridCell(page, 0, "part"), "Typed as the page left", "reload"),
  ]);
  assert.equal(await gridCell(page, 0, "part").inputValue(), "Typed as the page left");
  await closeClean(page);
});

test("the window closing right after a keystroke in a large job keeps that keystroke", async () => {
  const page = await openSeeded(session, largeJob(), { bridge: { read_job_snapshot: null } });
  await page.waitForFunction(() => typeof globalThis.kerfwiseUnkeptJob === "function");
  const content = await typeAndLeave(gridCell(page, 0, "part"), "Typed as it closed", "close");
  assert.ok(content, "the window is given the copy to keep");
  const copy = JSON.parse(content);
  assert.equal(copy.document.rows[0].part, "Typed as it closed");
  assert.deepEqual(await stored(page), { part: "Typed as it closed", sequence: copy.sequence });
  await closeClean(page);
});

// 2,000 rows of one piece each, banded 30 in on the front: about 300 KB, so the
// page writes it once the typing pauses.
function longJob() {
  const rows = Array.from({ length: 2000 }, (_, i) => ({
    part: `Part ${i}`,
    material: "White Melamine",
    type: "",
    qty: "1",
    width: "12",
    length: "30",
    front: "X",
    back: "",
    left: "",
    right: "",
    notes: "",
  }));
  return seededDocument({ activePage: "production", rows });
}

const inPage = (page) =>
  page.evaluate(async () => {
    const { jobDocument } = await import("./app/store.js");
    return {
      qty: jobDocument().rows[1999].qty,
      pieces: document.getElementById("stat-pieces").textContent,
      banding: document.getElementById("stat-banding").textContent,
    };
  });
const storedQty = (page) =>
  page.evaluate(() => JSON.parse(localStorage.getItem("kerfwise-v07")).rows[1999].qty);

test("typing in a long job: every key in the document at once, the figures after the burst, the store once it pauses, and undo", async () => {
  const page = await openSeeded(session, longJob());
  await page.locator("#page-production.current").waitFor();
  // The last row, reached as a user would.
  await gridCell(page, 0, "qty").click();
  await page.keyboard.press("Control+End");
  const qty = gridCell(page, 1999, "qty");
  for (const [key, typed] of [
    ["2", "2"],
    ["5", "25"],
    ["0", "250"],
  ]) {
    await page.keyboard.press(key);
    assert.equal((await inPage(page)).qty, typed, `after ${key}`);
  }
  // 1,999 pieces of one and one of 250, each banded 30 in on the front.
  assert.deepEqual(await inPage(page), { qty: "250", pieces: "2249", banding: "5622.5 LF" });
  await page.waitForFunction(
    () => JSON.parse(localStorage.getItem("kerfwise-v07")).rows[1999].qty === "250",
  );

  // The three keys in one cell are one undo step.
  await page.keyboard.press("Control+Z");
  assert.equal(await qty.inputValue(), "1");
  assert.deepEqual(await inPage(page), { qty: "1", pieces: "2000", banding: "5000.0 LF" });
  await page.waitForFunction(
    () => JSON.parse(localStorage.getItem("kerfwise-v07")).rows[1999].qty === "1",
  );
  assert.equal(await storedQty(page), "1");
  await closeClean(page);
});
