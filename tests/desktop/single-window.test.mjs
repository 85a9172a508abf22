// One window per user: a second start hands over to the running window, which comes to the
// front with everything typed in it, and ends without a window or storage of its own. A window
// that crashed leaves nothing behind that would refuse the next start.
import { test } from "node:test";
import assert from "node:assert/strict";
import { freshHome, startAgain, startApp } from "./harness.mjs";

async function waitUntilActive(app) {
  const end = Date.now() + 20_000;
  for (;;) {
    const state = await app.windowState();
    if (state.active || Date.now() > end) return state;
    await new Promise((done) => setTimeout(done, 100));
  }
}

test("a second start brings the running window forward and ends at once", async () => {
  const app = await startApp();
  try {
    const { page } = app;
    await page.locator("#setup-overlay").waitFor({ state: "visible" });
    await page.click("#setup-skip");
    await page.click('#nav button[data-page="job"]');
    await page.click("#job-customer");
    await page.keyboard.type("Smith Cabinets");

    await app.command("focus elsewhere");
    assert.equal((await app.windowState()).active, false, "another window has the keyboard");

    const second = await startAgain(app.home);
    assert.deepEqual([second.code, second.signal], [0, null], second.stderr);
    assert.deepEqual(second.events, [], "the second start showed no window and no page");

    const state = await waitUntilActive(app);
    assert.deepEqual(state, {
      event: "window-state",
      active: true,
      visible: true,
      minimized: false,
    });
    assert.equal(await page.inputValue("#job-customer"), "Smith Cabinets");
  } finally {
    await app.close();
  }
});

test("after a crash the next start opens the window with the stored job", async () => {
  const home = freshHome();
  const crashed = await startApp({ home });
  await crashed.page.evaluate(() => localStorage.setItem("kerfwise-e2e-probe", "kept"));
  // Storage reaches the disk lazily; a normal close writes it, a crash might not.
  await crashed.close();
  const again = await startApp({ home });
  const exit = await again.terminate("SIGKILL");
  assert.equal(exit.signal, "SIGKILL");

  const app = await startApp({ home });
  try {
    assert.equal(await app.page.evaluate(() => localStorage.getItem("kerfwise-e2e-probe")), "kept");
    // And the window that replaced the crashed one takes later starts over.
    const second = await startAgain(home);
    assert.equal(second.code, 0, second.stderr);
  } finally {
    await app.close();
  }
});
