// Local storage is the page's only copy of the job: an edit made just before the window closes,
// or just before the system ends the program, must be there at the next start.
import { test } from "node:test";
import assert from "node:assert/strict";
import { freshHome, startApp } from "./harness.mjs";

const KEY = "kerfwise-e2e-probe";

async function writeProbe(app, value) {
  await app.page.evaluate(([key, text]) => localStorage.setItem(key, text), [KEY, value]);
}

async function readProbe(home) {
  const app = await startApp({ home });
  try {
    return await app.page.evaluate((key) => localStorage.getItem(key), KEY);
  } finally {
    await app.close();
  }
}

const endings = [
  { name: "closing the window right after the edit", pauseMs: 0, end: (app) => app.close() },
  { name: "SIGTERM half a second after the edit", pauseMs: 500, end: (app) => app.terminate() },
  { name: "SIGINT right after the edit", pauseMs: 0, end: (app) => app.terminate("SIGINT") },
];

for (const { name, pauseMs, end } of endings) {
  test(`an edit survives ${name}`, async () => {
    const home = freshHome();
    const value = `edit before ${name} at ${Date.now()}`;
    const app = await startApp({ home });
    await writeProbe(app, value);
    await new Promise((done) => setTimeout(done, pauseMs));
    const exit = await end(app);
    assert.deepEqual(exit, { code: 0, signal: null }, "the program quits normally");
    assert.equal(await readProbe(home), value);
  });
}
