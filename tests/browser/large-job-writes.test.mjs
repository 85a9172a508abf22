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
