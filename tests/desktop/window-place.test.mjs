// The window keeps its place between starts: where it was closed, maximised if it was, and on a
// screen there is now, never below its minimum size of 980 by 680.
import { test } from "node:test";
import assert from "node:assert/strict";
import { existsSync, mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { freshHome, startApp } from "./harness.mjs";

const placeFile = (home) => join(home, ".local/share/com.kerfwise.desktop/window.json");

const placed = (app, line) => app.command(line, (event) => event.event === "window-placed");

// The window's place once it has settled: the X server answers a move a moment later.
async function settledPlace(app, matches = () => true) {
  const deadline = Date.now() + 10_000;
  let state;
  do {
    state = await app.windowPlace();
    if (matches(state)) break;
    await new Promise((done) => setTimeout(done, 100));
  } while (Date.now() < deadline);
  const { x, y, width, height, maximized, screen } = state;
  return { x, y, width, height, maximized, screen };
}

async function startedPlace(home, matches) {
  const app = await startApp({ home });
  try {
    return await settledPlace(app, matches);
  } finally {
    await app.close();
  }
}

test("a window moved and resized opens there again, and a maximised one maximised", async () => {
  const home = freshHome();
  let app = await startApp({ home });
  try {
    const first = await settledPlace(app);
    assert.deepEqual([first.width, first.height, first.maximized], [1280, 820, false]);
    await placed(app, "window place 40 30 1100 720");
    await settledPlace(app, (state) => state.x === 40 && state.width === 1100);
  } finally {
    await app.close();
  }
  assert.ok(existsSync(placeFile(home)), "the place is kept in the data folder");

  app = await startApp({ home });
  try {
    const again = await settledPlace(app, (state) => state.x === 40);
    assert.deepEqual(
      [again.x, again.y, again.width, again.height, again.maximized],
      [40, 30, 1100, 720, false],
    );
    assert.deepEqual(await app.page.evaluate(() => [innerWidth, innerHeight]), [1100, 720]);
    await placed(app, "window maximize");
    await settledPlace(app, (state) => state.maximized);
  } finally {
    await app.close();
  }

  const maximised = await startedPlace(home, (state) => state.maximized);
  assert.equal(maximised.maximized, true);
});

test("a kept place off every screen, too small or too large opens on the screen at a size that fits", async () => {
  const home = freshHome();
  mkdirSync(join(home, ".local/share/com.kerfwise.desktop"), { recursive: true });
  const keep = (place) => writeFileSync(placeFile(home), JSON.stringify(place));
  const inside = ({ x, y, width, height, screen: [left, top, across, down] }) =>
    x >= left && y >= top && x + width <= left + across && y + height <= top + down;

  keep({ x: -4000, y: 9000, width: 300, height: 200, maximized: false });
  const small = await startedPlace(home, (state) => state.width === 980);
  assert.deepEqual([small.width, small.height], [980, 680]);
  assert.ok(inside(small), JSON.stringify(small));

  keep({ x: 600, y: 500, width: 5000, height: 4000 });
  const large = await startedPlace(home, (state) => state.width === state.screen[2]);
  assert.deepEqual([large.width, large.height], [large.screen[2], large.screen[3]]);
  assert.ok(inside(large), JSON.stringify(large));

  // A broken file is no place: the first start's size.
  writeFileSync(placeFile(home), "{ not json");
  const broken = await startedPlace(home);
  assert.deepEqual([broken.width, broken.height, broken.maximized], [1280, 820, false]);
});
