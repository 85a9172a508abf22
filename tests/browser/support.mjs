// Shared set-up for the page's browser tests: a small static server for src/ on 127.0.0.1,
// Debian's Chromium through playwright-core, a fake desktop bridge that records its calls,
// and the folder for screenshots.
import { after, before } from "node:test";
import assert from "node:assert/strict";
import { createServer } from "node:http";
import { readFile, mkdir } from "node:fs/promises";
import { extname, join, normalize, resolve, sep } from "node:path";
import { fileURLToPath } from "node:url";
import { chromium } from "playwright-core";
import { columns } from "../../src/engine/row-record.js";

const here = fileURLToPath(new URL(".", import.meta.url));
export const repoRoot = resolve(here, "..", "..");
export const pageRoot = join(repoRoot, "src");
export const screenshotFolder = join(repoRoot, "test-output", "screenshots");

const mimeTypes = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".mjs": "text/javascript; charset=utf-8",
  ".css": "text/css; charset=utf-8",
  ".json": "application/json",
  ".svg": "image/svg+xml",
  ".png": "image/png",
  ".ico": "image/x-icon",
};

// Serves src/ and answers with the URL of index.html; close() stops it.
export async function startServer(root = pageRoot) {
  const server = createServer(async (request, response) => {
    const path = decodeURIComponent(new URL(request.url, "http://x").pathname);
    const file = normalize(join(root, path === "/" ? "index.html" : path));
    if (file !== root && !file.startsWith(root + sep)) {
      response.writeHead(403).end();
      return;
    }
    try {
      const body = await readFile(file);
      response.writeHead(200, {
        "content-type": mimeTypes[extname(file)] ?? "application/octet-stream",
        "cache-control": "no-store",
      });
      response.end(body);
    } catch {
      response.writeHead(404).end();
    }
  });
  await new Promise((done) => server.listen(0, "127.0.0.1", done));
  const { port } = server.address();
  return {
    url: `http://127.0.0.1:${port}/index.html`,
    close: () => new Promise((done) => server.close(done)),
  };
}

export const chromiumArgs = [
  "--headless",
  "--no-sandbox",
  "--disable-gpu",
  "--disable-background-networking",
  "--disable-component-update",
  "--disable-sync",
  "--no-first-run",
];

// `extraArgs` go after the usual ones (a benchmark adds the engine's flags).
export function launchBrowser(extraArgs = []) {
  return chromium.launch({
    executablePath: process.env.KERFWISE_CHROMIUM ?? "/usr/bin/chromium",
    args: [...chromiumArgs, ...extraArgs],
  });
}

// A fresh context at the window's size; downloads are accepted so tests can read them.
// Uncaught page errors and console errors are collected in page.problems for the test to check.
export async function newPage(browser, { width = 1280, height = 820 } = {}) {
  const context = await browser.newContext({ viewport: { width, height }, acceptDownloads: true });
  const page = await context.newPage();
  page.problems = [];
  page.on("pageerror", (error) => page.problems.push(String(error)));
  page.on("console", (message) => {
    if (message.type() === "error") page.problems.push(message.text());
  });
  return page;
}

// Installs a fake `window.kerfwiseBridge` before any page script runs. `answers` maps a command
// name to its result; an answer of the form { error: "text" } rejects with that text. Every
// call is recorded in globalThis.__bridgeCalls as { name, args }, except the page's own
// upkeep of the durable job copy, which goes to globalThis.__jobCopyCalls.
export async function installFakeBridge(page, answers = {}) {
  await page.addInitScript((table) => {
    globalThis.__bridgeCalls = [];
    globalThis.kerfwiseBridge = {
      invoke(name, args) {
        const upkeep = name === "save_job_snapshot" || name === "read_job_snapshot";
        const record = upkeep ? (globalThis.__jobCopyCalls ??= []) : globalThis.__bridgeCalls;
        record.push({ name, args: JSON.parse(JSON.stringify(args ?? {})) });
        const answer = Object.prototype.hasOwnProperty.call(table, name) ? table[name] : null;
        if (answer && typeof answer === "object" && "error" in answer) {
          return Promise.reject(answer.error);
        }
        if (name === "save_output_file" && answer === null) {
          return Promise.resolve(
            [args.baseFolder, args.customer, args.job, args.category, args.fileName].join("/"),
          );
        }
        return Promise.resolve(answer);
      },
    };
  }, answers);
}

// Puts a job document into local storage before the page's first start, as a previous run
// would have left it; a reload then finds what the page itself stored.
export async function seedStoredDocument(page, doc) {
  await page.addInitScript((text) => {
    if (!sessionStorage.getItem("seeded")) {
      localStorage.setItem("kerfwise-v07", text);
      sessionStorage.setItem("seeded", "1");
    }
  }, JSON.stringify(doc));
}

export function bridgeCalls(page) {
  return page.evaluate(() => globalThis.__bridgeCalls ?? []);
}

export async function screenshot(page, name) {
  await mkdir(screenshotFolder, { recursive: true });
  await page.screenshot({ path: join(screenshotFolder, `${name}.png`) });
}

// Starts the server and Chromium before a file's tests and stops both after them.
export function useBrowserSession() {
  const session = { server: null, browser: null };
  before(async () => {
    session.server = await startServer();
    session.browser = await launchBrowser();
  });
  after(async () => {
    await session.browser?.close();
    await session.server?.close();
  });
  return session;
}

// A stored job document that has finished setup, so no dialog covers the page.
export function seededDocument(overrides = {}) {
  const rows = Array.from({ length: 28 }, () => ({
    part: "",
    material: "White Melamine",
    type: "",
    qty: "",
    width: "",
    length: "",
    front: "",
    back: "",
    left: "",
    right: "",
    notes: "",
  }));
  return {
    activePage: "home",
    job: { customer: "", name: "", material: "White Melamine", sheet: "49 x 97", user: "" },
    rows,
    ...overrides,
    settings: { setupComplete: true, ...overrides.settings },
  };
}

// Opens the page with `doc` in the local store (once per tab, so a reload finds what the page
// kept, not the seed again).
export async function openSeeded(session, doc, { width = 1280, height = 820, bridge, time } = {}) {
  const page = await newPage(session.browser, { width, height });
  if (bridge) await installFakeBridge(page, bridge);
  if (time) await page.clock.install({ time });
  await seedStoredDocument(page, doc);
  await page.goto(session.server.url);
  return page;
}

// Closes the page's context after checking that it raised no errors.
export async function closeClean(page) {
  assert.deepEqual(page.problems, []);
  await page.context().close();
}

// A grid cell's control by row and column key; the grid draws the row record's columns in order.
export const gridColumns = columns;

export function gridCell(page, row, key) {
  return page.locator(
    `#sheet-body .cell[data-row="${row}"][data-col="${gridColumns.indexOf(key)}"]`,
  );
}
