// Replacing a job whose cut list has rows asks first, naming the job; saying no keeps it whole.
import { test } from "node:test";
import assert from "node:assert/strict";
import { closeClean, openSeeded, seededDocument, useBrowserSession } from "./support.mjs";

const session = useBrowserSession();
const stored = (page) => page.evaluate(() => JSON.parse(localStorage.getItem("kerfwise-v07")));

test("New Job and the sample job ask before replacing a cut list with rows", async () => {
  const doc = seededDocument({
    activePage: "job",
    job: { customer: "Acme", name: "Kitchen", material: "MDF", sheet: "49 x 97", user: "" },
  });
  Object.assign(doc.rows[0], { part: "Side", qty: "2", width: "24", length: "30" });
  Object.assign(doc.rows[5], { notes: "only a note" });
  const page = await openSeeded(session, doc);
  const question = 'Replace the job "Acme - Kitchen" and its cut list of 2 rows?';
  const steps = [
    ["job", "Open Sample"],
    ["home", "New Job"],
  ];
  for (const [screen, label] of steps) {
    await page.click(`#nav button[data-page="${screen}"]`);
    const asked = page.waitForEvent("dialog");
    const click = page.locator("#page-actions button", { hasText: label }).click();
    const dialog = await asked;
    assert.equal(dialog.type(), "confirm");
    assert.equal(dialog.message(), question, label);
    await dialog.dismiss();
    await click;
    const kept = await stored(page);
    assert.equal(kept.job.customer, "Acme", label);
    assert.equal(kept.rows[0].part, "Side", label);
  }
  page.once("dialog", (dialog) => dialog.accept());
  await page.locator("#page-actions button", { hasText: "New Job" }).click();
  assert.equal((await stored(page)).rows[0].part, "");
  // A blank cut list has nothing to lose: no question.
  page.once("dialog", () => assert.fail("asked although the cut list was blank"));
  await page.click('#nav button[data-page="job"]');
  await page.locator("#page-actions button", { hasText: "Open Sample" }).click();
  assert.equal((await stored(page)).job.customer, "Sample Cabinet Shop");
  await closeClean(page);
});
