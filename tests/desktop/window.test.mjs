// The window itself and the web view's facilities the page relies on: a screenshot that shows
// the page, the clipboard, confirm and prompt, and downloads into the Downloads folder.
import { test } from "node:test";
import assert from "node:assert/strict";
import { mkdirSync, readFileSync, readdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { distinctColours, startApp, testOutput } from "./harness.mjs";

test("the window is 1280 by 820 at its own scale, and a screenshot shows the page", async () => {
  const app = await startApp();
  try {
    const size = () => app.page.evaluate(() => [innerWidth, innerHeight, devicePixelRatio]);
    assert.deepEqual(await size(), [1280, 820, 1]);
    // Zoom keys and Ctrl+wheel leave the page at its own scale.
    await app.page.mouse.move(400, 300);
    for (const key of ["Control+Equal", "Control+Minus", "Control+Shift+Equal"]) {
      await app.page.keyboard.press(key);
    }
    await app.page.keyboard.down("Control");
    await app.page.mouse.wheel(0, -400);
    await app.page.keyboard.up("Control");
    assert.deepEqual(await size(), [1280, 820, 1]);
    mkdirSync(testOutput, { recursive: true });
    const path = join(testOutput, "desktop-window.png");
    const png = await app.screenshot(path);
    assert.ok(png.length > 1000);
    assert.ok((await distinctColours(app.page, png)) > 2, `blank screenshot: ${path}`);
  } finally {
    await app.close();
  }
});

test("the page can write and read the clipboard", async () => {
  const app = await startApp();
  try {
    const text = "Side\tMaple\t2\t23.25\t30\r\nTop\tMaple\t1\t24\t36";
    const readBack = await app.page.evaluate(async (cells) => {
      await navigator.clipboard.writeText(cells);
      return navigator.clipboard.readText();
    }, text);
    assert.equal(readBack, text);
  } finally {
    await app.close();
  }
});

test("confirm and prompt reach the page with the user's answers, in dialogs titled Kerfwise", async () => {
  const app = await startApp();
  try {
    app.answerDialog({ accept: true });
    app.answerDialog({ accept: false });
    app.answerDialog({ accept: true, text: "Maple 3/4" });
    const results = await app.page.evaluate(() => [
      confirm("Remove part Side?"),
      confirm("Delete material Oak?"),
      prompt("Output folder", ""),
    ]);
    assert.deepEqual(results, [true, false, "Maple 3/4"]);
    // The host's own dialogs, titled with the product name rather than the engine's
    // "Javascript Confirm - " and the page's address.
    const answeredDialogs = () => app.events.filter((event) => event.event === "dialog-answered");
    await app.waitFor(() => answeredDialogs().length === 3, 20_000);
    const answered = answeredDialogs();
    assert.deepEqual(
      answered.map((event) => event.title),
      ["Kerfwise", "Kerfwise", "Kerfwise"],
    );
  } finally {
    await app.close();
  }
});

test("the .json file chooser hands the chosen job file to the page", async () => {
  const app = await startApp();
  try {
    const jobFile = join(app.home, "Smith - Kitchen.json");
    writeFileSync(jobFile, '{ "job": { "customer": "Smith" } }');
    await app.page.evaluate(() => {
      // In a modal dialog of its own, so it lies above whatever the page shows at start.
      const holder = document.createElement("dialog");
      const input = document.createElement("input");
      input.type = "file";
      input.accept = ".json";
      input.id = "e2e-job-file";
      window.e2eChosen = new Promise((done) => {
        input.addEventListener("change", async () => {
          const [file] = input.files;
          done({ name: file.name, text: await file.text() });
        });
      });
      holder.append(input);
      document.body.append(holder);
      holder.showModal();
    });
    app.answerDialog({ accept: true, text: jobFile });
    await app.page.click("#e2e-job-file");
    await app.waitFor((event) => event.event === "dialog-answered", 20_000);
    const chosen = await app.page.evaluate(() =>
      Promise.race([
        window.e2eChosen,
        new Promise((done) => setTimeout(() => done("no change event"), 10_000)),
      ]),
    );
    assert.deepEqual(chosen, {
      name: "Smith - Kitchen.json",
      text: '{ "job": { "customer": "Smith" } }',
    });
  } finally {
    await app.close();
  }
});

test("downloads go to the Downloads folder without replacing a file already there", async () => {
  const app = await startApp();
  try {
    const downloads = join(app.home, "Downloads");
    writeFileSync(join(downloads, "Smith - Kitchen.txt"), "older report");
    const download = (name, text) =>
      app.page.evaluate(
        ([fileName, content]) => {
          const link = document.createElement("a");
          link.href = URL.createObjectURL(new Blob([content], { type: "text/plain" }));
          link.download = fileName;
          document.body.append(link);
          link.click();
          link.remove();
        },
        [name, text],
      );
    await download("Smith - Kitchen.txt", "first");
    await download("Smith - Kitchen.txt", "second");
    await download("Maple.dxf", "0\nEOF\n");
    const noticeFor = (name) =>
      app.waitFor((event) => event.event === "notice" && event.text.endsWith(name), 20_000);
    const notices = await Promise.all([
      noticeFor("Smith - Kitchen (1).txt"),
      noticeFor("Smith - Kitchen (2).txt"),
      noticeFor("Maple.dxf"),
    ]);
    assert.deepEqual(readdirSync(downloads).sort(), [
      "Maple.dxf",
      "Smith - Kitchen (1).txt",
      "Smith - Kitchen (2).txt",
      "Smith - Kitchen.txt",
    ]);
    assert.equal(readFileSync(join(downloads, "Smith - Kitchen.txt"), "utf8"), "older report");
    assert.equal(readFileSync(join(downloads, "Smith - Kitchen (1).txt"), "utf8"), "first");
    assert.equal(readFileSync(join(downloads, "Smith - Kitchen (2).txt"), "utf8"), "second");
    assert.equal(notices[2].text, `Downloaded to ${join(downloads, "Maple.dxf")}`);
  } finally {
    await app.close();
  }
});
