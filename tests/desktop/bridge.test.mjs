// The real window: the page served from the binary, and the page's commands carried over the
// bridge to the command table and back.
import { test } from "node:test";
import assert from "node:assert/strict";
import { existsSync, mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { repoRoot, startApp } from "./harness.mjs";

// Calls a command through the page's own bridge adapter; answers { ok, value }.
function invokeFromPage(page, name, args) {
  return page.evaluate(
    async ([commandName, commandArgs]) => {
      const { invoke } = await import("./adapters/bridge.js");
      try {
        return { ok: true, value: await invoke(commandName, commandArgs) };
      } catch (reason) {
        return { ok: false, value: reason };
      }
    },
    [name, args],
  );
}

test("the page is served from the binary under its own origin", async () => {
  const app = await startApp();
  try {
    const served = await app.page.evaluate(async () => {
      // fetch() is not offered for custom schemes by this engine; XMLHttpRequest is.
      const get = (path) =>
        new Promise((done) => {
          const request = new XMLHttpRequest();
          request.open("GET", path);
          request.onload = () => done(request);
          request.onerror = () => done(null);
          request.send();
        });
      const index = await get("index.html");
      const module = await get("adapters/bridge.js");
      const missing = await get("no-such-file.js");
      const { bridgeAvailable } = await import("./adapters/bridge.js");
      return {
        origin: location.origin,
        index: index.responseText,
        moduleType: module.getResponseHeader("content-type"),
        missing: missing?.status ?? "failed",
        bridge: bridgeAvailable(),
      };
    });
    assert.equal(app.page.url(), "kerfwise://app/index.html");
    assert.equal(served.origin, "kerfwise://app");
    assert.equal(served.index, readFileSync(join(repoRoot, "src/index.html"), "utf8"));
    assert.match(served.moduleType, /^text\/javascript/);
    assert.notEqual(served.missing, 200);
    assert.equal(served.bridge, true);
  } finally {
    await app.close();
  }
});

test("save_output_file through the bridge writes the file and answers its path", async () => {
  const app = await startApp();
  try {
    const base = join(app.home, "Output");
    const content = "0\r\nSECTION\r\n2\r\nENTITIES\r\nÉtagère 1/2\r\n";
    const answer = await invokeFromPage(app.page, "save_output_file", {
      baseFolder: base,
      customer: "Smith/Jones",
      job: "Kitchen",
      category: "DXF",
      fileName: "Maple.dxf",
      content,
    });
    const expected = join(base, "Smith_Jones", "Kitchen", "DXF", "Maple.dxf");
    assert.deepEqual(answer, { ok: true, value: expected });
    assert.equal(readFileSync(expected, "utf8"), content);
  } finally {
    await app.close();
  }
});

test("refused and failed commands reject the page's call with their text", async () => {
  const app = await startApp();
  try {
    const base = join(app.home, "Refused");
    const save = { baseFolder: base, customer: "C", job: "J", category: "DXF", fileName: "a.txt" };
    const refusals = [
      { name: "save_output_file", args: save, why: "content missing" },
      { name: "save_output_file", args: { ...save, content: 12 }, why: "content a number" },
      { name: "save_output_file", args: { ...save, customer: null, content: "x" }, why: "null" },
    ];
    for (const { name, args, why } of refusals) {
      const answer = await invokeFromPage(app.page, name, args);
      assert.equal(answer.ok, false, why);
      assert.equal(typeof answer.value, "string", why);
      assert.match(answer.value, /^invalid args/, why);
    }
    for (const name of ["Save_Output_File", "no_such_command"]) {
      const answer = await invokeFromPage(app.page, name, { ...save, content: "x" });
      assert.equal(answer.ok, false, name);
      assert.equal(typeof answer.value, "string", name);
      assert.ok(answer.value.length > 0, name);
    }
    assert.equal(existsSync(base), false, "a refused call writes nothing");

    // A command that runs and fails: the base folder is a file, so no folder can be made in it.
    const blocker = join(app.home, "blocker");
    writeFileSync(blocker, "not a folder");
    const failed = await invokeFromPage(app.page, "save_output_file", {
      ...save,
      baseFolder: blocker,
      content: "x",
    });
    assert.equal(failed.ok, false);
    assert.equal(typeof failed.value, "string");
    assert.doesNotMatch(failed.value, /^invalid args/);
    assert.match(failed.value, /\(os error \d+\)$/);
  } finally {
    await app.close();
  }
});

test("calls made together are served one at a time in the order they were made", async () => {
  const app = await startApp();
  try {
    const base = join(app.home, "Order");
    const answers = await app.page.evaluate(async (baseFolder) => {
      const { invoke } = await import("./adapters/bridge.js");
      const calls = [];
      for (let i = 1; i <= 8; i++) {
        const args = { baseFolder, customer: "C", job: "J", category: "Reports", content: `${i}` };
        calls.push(invoke("save_output_file", { ...args, fileName: "same.txt" }));
        calls.push(invoke("save_output_file", { ...args, fileName: `own-${i}.txt` }));
      }
      return Promise.all(calls);
    }, base);
    const folder = join(base, "C", "J", "Reports");
    for (let i = 1; i <= 8; i++) {
      assert.equal(answers[2 * i - 2], join(folder, "same.txt"));
      assert.equal(answers[2 * i - 1], join(folder, `own-${i}.txt`));
      assert.equal(readFileSync(join(folder, `own-${i}.txt`), "utf8"), `${i}`);
    }
    assert.equal(readFileSync(join(folder, "same.txt"), "utf8"), "8", "the last call ran last");
  } finally {
    await app.close();
  }
});

test("the folder picker is answered through the platform: a choice, then a cancel", async () => {
  const chosen = "/srv/shop/output";
  const app = await startApp({ dialogAnswers: [chosen, null] });
  try {
    const first = await invokeFromPage(app.page, "pick_output_folder", {});
    const second = await invokeFromPage(app.page, "pick_output_folder", { extra: true });
    assert.deepEqual(first, { ok: true, value: chosen });
    assert.deepEqual(second, { ok: true, value: null });
    const dialogs = app.events.filter((event) => event.event === "dialog");
    assert.deepEqual(
      dialogs.map((dialog) => [dialog.kind, dialog.title]),
      [
        ["folder", "Choose Kerfwise Output Folder"],
        ["folder", "Choose Kerfwise Output Folder"],
      ],
    );
  } finally {
    await app.close();
  }
});

test("a modal dialog holds the bridge: a call made while it is open waits for it", async () => {
  const app = await startApp({ dialogAnswers: [{ showDialog: true }] });
  try {
    const chosen = join(app.home, "Shop Output");
    mkdirSync(chosen);
    const saved = join(app.home, "Held", "C", "J", "Jobs", "job.json");
    await app.page.evaluate(
      (baseFolder) => {
        window.e2eOrder = [];
        import("./adapters/bridge.js").then(({ invoke }) => {
          const note = (what) => (value) => window.e2eOrder.push([what, value]);
          invoke("pick_output_folder", {}).then(note("picked"), note("pick failed"));
          const args = {
            baseFolder,
            customer: "C",
            job: "J",
            category: "Jobs",
            fileName: "job.json",
          };
          invoke("save_output_file", { ...args, content: "{}" }).then(
            note("saved"),
            note("failed"),
          );
        });
      },
      join(app.home, "Held"),
    );
    await app.waitFor((event) => event.event === "dialog", 20_000);
    await new Promise((done) => setTimeout(done, 500));
    assert.equal(existsSync(saved), false, "the save waits while the dialog is open");
    assert.deepEqual(await app.page.evaluate(() => window.e2eOrder), []);

    app.answerDialog({ accept: true, text: chosen });
    await app.waitFor((event) => event.event === "dialog-answered", 20_000);
    await app.page.waitForFunction(() => window.e2eOrder.length === 2);
    assert.deepEqual(await app.page.evaluate(() => window.e2eOrder), [
      ["picked", chosen],
      ["saved", saved],
    ]);
    assert.equal(readFileSync(saved, "utf8"), "{}");
  } finally {
    await app.close();
  }
});
