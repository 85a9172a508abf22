// The loopback host end to end, its page in Debian's Chromium: the sample job's DXFs saved into
// the output folder tree as tools/build-package.mjs makes them, drawings stored through a
// scripted dialog, labels and cutting diagrams printed to PDFs by the headless browser, the job
// kept across a restart on another port, a second start handing over, and requests without the
// key or from elsewhere refused without writing anything.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync, spawnSync } from "node:child_process";
import { existsSync, mkdirSync, readFileSync, readdirSync, writeFileSync } from "node:fs";
import { get as httpGet } from "node:http";
import { join } from "node:path";
import { chromium } from "playwright-core";
import { chromiumArgs } from "../browser/support.mjs";
import { decodeQrCodes, pdfPageSizes, pdfPageToPng } from "../support/printed-sheets.mjs";
import {
  hostPath,
  newSession,
  partLibraryFolder,
  portOpen,
  postCommand,
  printedAddress,
  repoRoot,
  runProgram,
  setUpWithOutputFolder,
  startHost,
  testOutput,
  underWine,
  waitUntil,
} from "./harness.mjs";

const materials = ["White Melamine", "Maple Plywood", "MDF"];
const samples = join(repoRoot, "desktop/tests/samples");
const drawings = ["dxfjs__squareandcircle.dxf", "dxfjs__lwpolylines.dxf"];
const shotPrefix = underWine ? "windows-host" : "browser-host";

function launchBrowser() {
  return chromium.launch({
    executablePath: process.env.KERFWISE_CHROMIUM ?? "/usr/bin/chromium",
    args: chromiumArgs,
  });
}

async function openPage(browser, address) {
  const context = await browser.newContext({ viewport: { width: 1280, height: 820 } });
  const page = await context.newPage();
  page.problems = [];
  page.on("pageerror", (error) => page.problems.push(String(error)));
  page.on("console", (message) => {
    if (message.type() === "error") page.problems.push(message.text());
  });
  await page.goto(address);
  return page;
}

const storedDocument = (page) =>
  page.evaluate(() => JSON.parse(localStorage.getItem("kerfwise-v07") ?? "null"));

// What tools/build-package.mjs makes of the same job document.
function packageByTool(documentValue, folder) {
  const jobFile = join(folder, "job.json");
  writeFileSync(jobFile, JSON.stringify(documentValue, null, 2));
  const out = join(folder, "package");
  const run = spawnSync(
    process.execPath,
    [join(repoRoot, "tools/build-package.mjs"), jobFile, out],
    {
      encoding: "utf8",
    },
  );
  assert.equal(run.status, 0, run.stderr);
  return out;
}

test("the page served by the host: package, Part Library, restart, hand-over", async () => {
  const session = newSession();
  const answers = [
    session.outputFolder.host,
    drawings.map((name) => hostPath(join(samples, name))),
  ];
  const browser = await launchBrowser();
  let host = await startHost(session, { dialogAnswers: answers });
  try {
    let page = await openPage(browser, host.address);
    await page.locator("#setup-overlay").waitFor({ state: "visible" });
    console.log(`# page answered ${Date.now() - host.startedAt} ms after the host started`);
    mkdirSync(testOutput, { recursive: true });
    await page.screenshot({ path: join(testOutput, `${shotPrefix}-setup.png`) });
    await setUpWithOutputFolder(page);

    await page.click('#nav button[data-page="job"]');
    await page.locator("#page-actions button", { hasText: "Open Sample" }).click();
    await page.locator("#page-production.current").waitFor();
    await page.locator("#page-actions button", { hasText: "Build CNC Files" }).click();
    await page.locator("#page-package.current").waitFor();
    await page.click("#download-dxfs");
    const folder = join(session.outputFolder.local, "Sample Cabinet Shop", "Smith Kitchen", "DXF");
    const names = materials.map(
      (material) => `Sample Cabinet Shop - Smith Kitchen - ${material}.dxf`,
    );
    await waitUntil(
      () => names.every((name) => existsSync(join(folder, name))),
      "the DXFs are saved",
    );
    await page.locator("#toast", { hasText: "Saved 3 files to" }).waitFor();
    await page.screenshot({ path: join(testOutput, `${shotPrefix}-package.png`) });
    assert.deepEqual(readdirSync(folder).sort(), [...names].sort());
    const byTool = packageByTool(await storedDocument(page), session.scratch);
    for (const name of names) {
      assert.equal(
        readFileSync(join(folder, name), "utf8"),
        readFileSync(join(byTool, name), "utf8"),
        name,
      );
    }

    await page.click('#nav button[data-page="parts"]');
    await page.locator("#page-actions button", { hasText: "+ Add DXF Parts" }).click();
    await page.locator("#toast", { hasText: "Added 2 DXF part(s)" }).waitFor();
    // Each picture is drawn from the stored copy, read back through the host.
    await page.waitForFunction(
      () => document.querySelectorAll("#library-body .thumb > svg").length === 2,
    );
    await page.screenshot({ path: join(testOutput, `${shotPrefix}-part-library.png`) });
    const parts = (await storedDocument(page)).partLibrary;
    assert.equal(parts.length, 2);
    const library = partLibraryFolder(session);
    assert.ok(library, "the Part Library folder is made");
    for (const part of parts)
      assert.ok(existsSync(join(library, part.libraryKey)), part.libraryKey);

    // "Print…" opens the browser's own print dialog (there, "Save as PDF" too).
    await page.evaluate(() => {
      globalThis.__printed = 0;
      window.print = () => {
        globalThis.__printed += 1;
      };
    });
    await page.click('#nav button[data-page="package"]');
    await page.click("#print-labels");
    await page.click("#label-print-dialog");
    assert.equal(await page.evaluate(() => globalThis.__printed), 1);
    await page.click("#label-print-close");

    // A second start hands over: with --no-browser it prints the running one's address; without
    // it, it asks the running one for its window (which, serving without one, shows its address
    // again) and ends.
    const again = runProgram(session, ["--no-browser"]);
    assert.deepEqual(await again.ended, { code: 0, signal: null });
    assert.equal((await printedAddress(again)).address, host.address);
    const linesBefore = host.child.output.split("\n").length;
    const asking = runProgram(session, []);
    assert.deepEqual(await asking.ended, { code: 0, signal: null }, asking.errors);
    await waitUntil(
      () => host.child.output.split("\n").length > linesBefore,
      "the window is asked for",
    );

    // The durable copy carries the job, its settings and the library to the next start, whose
    // port (and so the page's origin and its local storage) differs.
    await page.waitForTimeout(600);
    await page.context().close();
    const firstPort = host.port;
    const stopped = await host.stop();
    if (!underWine) assert.deepEqual(stopped, { code: 0, signal: null });
    assert.equal(await portOpen(firstPort), false, "the port is closed when the host ends");

    host = await startHost(session, { dialogAnswers: [] });
    assert.notEqual(host.port, firstPort);
    page = await openPage(browser, host.address);
    const restored = await waitUntil(async () => {
      const doc = await storedDocument(page);
      return doc?.partLibrary?.length === 2 ? doc : null;
    }, "the job comes back");
    assert.equal(restored.job.customer, "Sample Cabinet Shop");
    assert.equal(restored.settings.outputFolder, session.outputFolder.host);
    assert.equal(restored.settings.setupComplete, true);
    assert.deepEqual(page.problems, []);
    await page.context().close();
  } finally {
    await host.stop();
    await browser.close();
    session.remove();
  }
});

test("requests without the key, from another site or for another host are refused and write nothing", async () => {
  const session = newSession();
  const host = await startHost(session);
  try {
    const save = {
      baseFolder: session.outputFolder.host,
      customer: "Café Ø 東京",
      job: "Kitchen",
      category: "DXF",
      fileName: "MDF.dxf",
      content: "0\nEOF\n",
    };
    const refusals = [
      ["no key", { "X-Kerfwise-Key": null }],
      ["a wrong key", { "X-Kerfwise-Key": "0".repeat(host.key.length) }],
      ["another site's Origin", { Origin: "http://evil.example" }],
      ["a rebound Host", { Host: `evil.example:${host.port}` }],
    ];
    for (const [what, headers] of refusals) {
      const answer = await postCommand(host, "save_output_file", save, headers);
      assert.equal(answer.status, 403, what);
      assert.equal(answer.headers["access-control-allow-origin"], undefined, what);
    }
    assert.equal(existsSync(session.outputFolder.local), false, "nothing was written");

    // The page's own request is served; a customer named in any script gets its folder, and
    // the path comes back as the program's system writes it.
    const allowed = await postCommand(host, "save_output_file", save);
    assert.equal(allowed.status, 200);
    const separator = underWine ? "\\" : "/";
    assert.deepEqual(JSON.parse(allowed.text), {
      ok: true,
      value: [save.baseFolder, save.customer, "Kitchen", "DXF", "MDF.dxf"].join(separator),
    });
    assert.equal(
      readFileSync(
        join(session.outputFolder.local, "Café Ø 東京", "Kitchen", "DXF", "MDF.dxf"),
        "utf8",
      ),
      save.content,
    );
  } finally {
    await host.stop();
    session.remove();
  }
});

test("--version and --help answer without serving", async () => {
  const session = newSession();
  for (const [option, expected] of [
    ["--version", /\(Kerfwise\) \d+\.\d+\.\d+/],
    ["--help", /--no-browser/],
  ]) {
    const child = runProgram(session, [option]);
    assert.deepEqual(await child.ended, { code: 0, signal: null }, option);
    assert.match(child.output, expected);
  }
  const wrong = runProgram(session, ["--frobnicate"]);
  assert.equal((await wrong.ended).code, 2);
  assert.match(wrong.errors, /unknown option --frobnicate/);
  session.remove();
});

test(
  "with a browser window: a second start brings it forward or opens it again; the host ends with it",
  { skip: underWine },
  async () => {
    const session = newSession();
    // A stand-in browser: notes each start's arguments, then lives until it is ended.
    const fakeBrowser = join(session.scratch, "fake-browser");
    const started = join(session.scratch, "browser-starts");
    writeFileSync(
      fakeBrowser,
      `#!/bin/sh\n{ echo start; printf '%s\\n' "$@"; } >>"${started}"\nexec sleep 600\n`,
      { mode: 0o755 },
    );
    const starts = () =>
      existsSync(started)
        ? readFileSync(started, "utf8")
            .split("start\n")
            .filter(Boolean)
            .map((text) => text.trim().split("\n"))
        : [];
    const browserProcess = () => {
      const found = spawnSync("pgrep", ["-f", "sleep 600", "-P", String(host.pid)], {
        encoding: "utf8",
      });
      const pids = found.stdout.trim().split("\n").filter(Boolean);
      assert.equal(pids.length, 1, "the browser runs as the host's child");
      return Number(pids[0]);
    };
    const startAgain = async () => {
      const again = runProgram(session, []);
      assert.deepEqual(await again.ended, { code: 0, signal: null }, again.errors);
    };

    const host = runProgram(session, ["--browser", fakeBrowser]);
    const [args] = await waitUntil(() => starts().length === 1 && starts(), "the browser starts");
    const app = args.find((arg) => arg.startsWith("--app="));
    assert.match(app, /^--app=http:\/\/127\.0\.0\.1:\d+\/#key=[0-9a-f]{64}$/);
    assert.ok(args.some((arg) => arg.startsWith("--user-data-dir=")));
    const port = Number(/:(\d+)\//.exec(app)[1]);
    assert.equal(await portOpen(port), true);

    // While the window is open a second start brings it forward: no second window.
    await startAgain();
    await new Promise((done) => setTimeout(done, 300));
    assert.equal(starts().length, 1);
    // Just after it was closed, a second start opens it again.
    const closed = browserProcess();
    process.kill(closed, "SIGTERM");
    await waitUntil(() => {
      const stat =
        existsSync(`/proc/${closed}/stat`) && readFileSync(`/proc/${closed}/stat`, "utf8");
      return !stat || / Z /.test(stat);
    }, "the window's process has ended");
    await startAgain();
    await waitUntil(() => starts().length === 2, "the window opens again");
    assert.equal(
      starts()[1].find((arg) => arg.startsWith("--app=")),
      app,
    );

    // The window closes: its process ends, the host follows and leaves no port open.
    process.kill(browserProcess(), "SIGTERM");
    let timer;
    const ended = await Promise.race([
      host.ended,
      new Promise((done) => (timer = setTimeout(() => done("still running"), 20_000))),
    ]);
    clearTimeout(timer);
    assert.deepEqual(ended, { code: 0, signal: null });
    assert.equal(await portOpen(port), false);
    session.remove();
  },
);

// A browser for the host to start: Debian's Chromium (run as root here, so without its
// sandbox) behind a script that notes the arguments it was given.
function spyBrowser(session) {
  const script = join(session.scratch, "spy-browser");
  const noted = join(session.scratch, "spy-arguments");
  const chromiumPath = process.env.KERFWISE_CHROMIUM ?? "/usr/bin/chromium";
  writeFileSync(
    script,
    `#!/bin/sh\nprintf '%s\\n' "$@" >"${noted}"\nexec "${chromiumPath}" --no-sandbox "$@"\n`,
    { mode: 0o755 },
  );
  return { script, arguments: () => readFileSync(noted, "utf8").trim().split("\n") };
}

function pdfText(pdf) {
  return execFileSync("pdftotext", ["-layout", pdf, "-"], { encoding: "utf8" });
}

function getPath(port, path) {
  return new Promise((done, failed) => {
    const request = httpGet(
      { host: "127.0.0.1", port, path, headers: { Host: `127.0.0.1:${port}` } },
      (response) => {
        response.resume();
        response.on("end", () => done(response.statusCode));
      },
    );
    request.on("error", failed);
  });
}

test(
  "Print: labels and cutting diagrams saved as PDFs in the job's folder by the headless browser",
  { skip: underWine },
  async () => {
    const session = newSession();
    const spy = spyBrowser(session);
    const browser = await launchBrowser();
    const host = await startHost(session, {
      dialogAnswers: [session.outputFolder.host],
      args: ["--browser", spy.script],
    });
    try {
      const page = await openPage(browser, host.address);
      await setUpWithOutputFolder(page);
      await page.click('#nav button[data-page="settings"]');
      await page.click('[data-tab="dxf"]');
      await page.click('[data-toggle="sheetLayouts"]');
      await page.click('#nav button[data-page="job"]');
      await page.locator("#page-actions button", { hasText: "Open Sample" }).click();
      await page.locator("#page-production.current").waitFor();
      await page.locator("#page-actions button", { hasText: "Build CNC Files" }).click();
      await page.locator("#page-package.current").waitFor({ timeout: 30_000 });
      const sheets = Object.keys((await storedDocument(page)).generated.dxf).length;
      const jobFolder = join(session.outputFolder.local, "Sample Cabinet Shop", "Smith Kitchen");

      await page.click("#print-labels");
      assert.equal(await page.isVisible("#label-print-dialog"), true);
      await page.click("#label-print-go");
      const labelsName = "Sample Cabinet Shop - Smith Kitchen - Labels.pdf";
      await page.locator("#toast", { hasText: `Saved ${labelsName}` }).waitFor({ timeout: 60_000 });
      const labels = join(jobFolder, "Labels", labelsName);
      assert.deepEqual(
        pdfPageSizes(labels).map((size) => size.map(Math.round)),
        [[612, 792]],
      );
      // The label's job line is cut to its width ("Smith Kit…") as on screen.
      assert.match(pdfText(labels), /Sample Cabinet Shop - Smith Kit/);
      // The printed codes are the shown labels' codes: the page printed is the print view.
      const codes = await page.$$eval("#label-sheets svg.label-qr", (svgs) =>
        svgs.map((svg) => svg.getAttribute("aria-label")),
      );
      assert.equal(codes.length, 15);
      assert.deepEqual(
        decodeQrCodes(pdfPageToPng(labels, join(session.scratch, "sheet"))),
        [...codes].sort(),
      );

      // The browser was started headless, with a profile of its own, and the document it
      // printed was served once.
      const args = spy.arguments();
      for (const flag of ["--headless", "--disable-gpu", "--no-pdf-header-footer"]) {
        assert.ok(args.includes(flag), flag);
      }
      assert.ok(args.some((arg) => arg.startsWith("--print-to-pdf=")));
      const profile = args.find((arg) => arg.startsWith("--user-data-dir="));
      assert.ok(profile && !profile.includes("browser-profile"), profile);
      const printed = new URL(args.at(-1));
      assert.match(printed.pathname, /^\/kerfwise\/print\/[0-9a-f]{64}$/);
      assert.equal(await getPath(host.port, printed.pathname), 404);
      await page.click("#label-print-close");

      await page.click("#print-diagrams");
      await page.click("#diagram-print-go");
      const diagramsName = "Sample Cabinet Shop - Smith Kitchen - Cutting Diagrams.pdf";
      await page
        .locator("#toast", { hasText: `Saved ${diagramsName}` })
        .waitFor({ timeout: 60_000 });
      const diagrams = join(jobFolder, "Reports", diagramsName);
      const sizes = pdfPageSizes(diagrams);
      assert.equal(sizes.length, sheets);
      for (const size of sizes) assert.deepEqual(size.map(Math.round), [792, 612]);
      assert.match(pdfText(diagrams), /Sample Cabinet Shop - Smith Kitchen/);
      // Nothing but the PDFs is left in the job's folder (beside the label sheet and report a
      // build may have saved there), and no work file in the data folder.
      const printedIn = (folder) => readdirSync(folder).filter((name) => !name.endsWith(".txt"));
      assert.deepEqual(printedIn(join(jobFolder, "Labels")), [labelsName]);
      assert.deepEqual(printedIn(join(jobFolder, "Reports")), [diagramsName]);
      assert.deepEqual(page.problems, []);
      await page.context().close();
    } finally {
      await host.stop();
      await browser.close();
      session.remove();
    }
  },
);

test("print_labels_to_pdf: bad arguments refused, a missing or stuck browser one clear message", async () => {
  const session = newSession();
  const markup = "<!doctype html><title>x</title><p>Smith Kitchen</p>";
  const good = {
    baseFolder: session.outputFolder.host,
    customer: "Smith",
    job: "Kitchen",
    fileName: "Smith - Kitchen - Labels.pdf",
    pageWidth: 8.5,
    pageHeight: 11,
    markup,
  };
  const answerOf = async (host, args) => {
    const answer = await postCommand(host, "print_labels_to_pdf", args);
    assert.equal(answer.status, 200);
    return JSON.parse(answer.text);
  };
  // Under Wine no Edge or Chrome is installed: the usual search finds none.
  const missing = underWine ? [] : ["--browser", join(session.scratch, "no-such-browser")];
  let host = await startHost(session, { args: missing });
  try {
    const refused = [
      { ...good, markup: undefined },
      { ...good, markup: " " },
      { ...good, markup: 7 },
      { ...good, pageWidth: "8.5" },
      { ...good, pageHeight: 0 },
      { ...good, category: "../Jobs" },
      { ...good, customer: undefined },
    ];
    for (const args of refused) {
      const answer = await answerOf(host, args);
      assert.equal(answer.ok, false, JSON.stringify(args));
      assert.match(answer.error, /^invalid args/, JSON.stringify(args));
    }
    const noBrowser = await answerOf(host, good);
    assert.equal(noBrowser.ok, false);
    assert.match(
      noBrowser.error,
      underWine
        ? /^The label sheet could not be printed to PDF: Neither Microsoft Edge nor Google Chrome was found\.$/
        : /^The label sheet could not be printed to PDF: no-such-browser could not be started \(.+\)\.$/,
    );
    assert.equal(existsSync(session.outputFolder.local), false, "nothing was written");
    await host.stop();
    if (underWine) return;

    // A browser that never finishes is ended after the timeout; a previous good PDF stays.
    const stuck = join(session.scratch, "stuck-browser");
    const pidFile = join(session.scratch, "stuck-pid");
    writeFileSync(stuck, `#!/bin/sh\necho $$ >"${pidFile}"\nexec sleep 600\n`, { mode: 0o755 });
    const previous = join(session.outputFolder.local, "Smith", "Kitchen", "Labels", good.fileName);
    mkdirSync(join(previous, ".."), { recursive: true });
    writeFileSync(previous, "%PDF-1.4 the previous labels\n");
    host = await startHost(session, { args: ["--browser", stuck, "--print-timeout", "2"] });
    const timedOut = await answerOf(host, good);
    assert.equal(timedOut.ok, false);
    assert.equal(
      timedOut.error,
      "The label sheet could not be printed to PDF: stuck-browser did not finish within 2 seconds.",
    );
    const pid = readFileSync(pidFile, "utf8").trim();
    assert.equal(existsSync(`/proc/${pid}`), false, "the stuck browser was ended");
    assert.equal(readFileSync(previous, "utf8"), "%PDF-1.4 the previous labels\n");
    // A browser that ends without writing the PDF says so.
    await host.stop();
    host = await startHost(session, { args: ["--browser", "/bin/true"] });
    const none = await answerOf(host, good);
    assert.equal(
      none.error,
      "The label sheet could not be printed to PDF: the browser wrote no PDF.",
    );
    assert.equal(readFileSync(previous, "utf8"), "%PDF-1.4 the previous labels\n");

    // Without an output folder the PDF goes into Downloads, beside an earlier one, not over it.
    await host.stop();
    const writer = join(session.scratch, "writing-browser");
    writeFileSync(
      writer,
      `#!/bin/sh\nfor a; do case "$a" in --print-to-pdf=*) printf '%%PDF-1.4 new\\n' >"\${a#--print-to-pdf=}";; esac; done\n`,
      { mode: 0o755 },
    );
    host = await startHost(session, { args: ["--browser", writer] });
    const downloads = join(session.home, "Downloads");
    for (const name of [good.fileName, "Smith - Kitchen - Labels (1).pdf"]) {
      const saved = await answerOf(host, { ...good, baseFolder: "" });
      assert.deepEqual(saved, { ok: true, value: join(downloads, name) });
      assert.equal(readFileSync(join(downloads, name), "utf8"), "%PDF-1.4 new\n");
    }
    // With one, a new print replaces the earlier file.
    assert.deepEqual(await answerOf(host, good), { ok: true, value: previous });
    assert.equal(readFileSync(previous, "utf8"), "%PDF-1.4 new\n");
  } finally {
    await host.stop();
    session.remove();
  }
});
