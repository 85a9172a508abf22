// Starts the real Kerfwise window (kerfwise-test-host) under the X server of the test run,
// connects Playwright to its web view over the remote-debugging port, answers its native dialogs
// from a file, and closes it the way a user or the system would.
//
//   const app = await startApp({ dialogAnswers: ["/tmp/out"] });
//   try { await app.page.click(...); } finally { await app.close(); }
//
// Dialog answers: the n-th dialog takes element n; null cancels, a string is one path, an array
// of strings is several paths. The host reports each dialog it shows as an event
// ({ event: "dialog", kind, title, filters }); others: "page-loaded", "notice", "file-manager",
// "dialog-answered" (with the dialog's title, and a file dialog's starting folder),
// "context-menu" (the labels of the menu a right-click showed), "window-state" and
// "window-place". JavaScript
// confirm and prompt show real Qt dialogs, answered with app.answerDialog (Playwright's own
// dialog handling does not reach them in this engine).
import { spawn } from "node:child_process";
import { mkdirSync, mkdtempSync, writeFileSync } from "node:fs";
import { createServer } from "node:net";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { chromium } from "playwright-core-cdp102";
import { startCdpProxy } from "./cdp-proxy.mjs";

export const repoRoot = resolve(dirname(fileURLToPath(import.meta.url)), "../..");
export const testHostPath = join(repoRoot, "build/desktop/src/host/kerfwise-test-host");
export const pageUrl = "kerfwise://app/index.html";
export const testOutput = join(repoRoot, "test-output");

const START_TIMEOUT_MS = 60_000;
const EXIT_TIMEOUT_MS = 20_000;

// A fresh home with its own XDG folders: the app's data, local storage and Downloads. The
// program runs in a folder of its own inside it, so a dialog that opens in the working folder
// is not mistaken for one that opens in the home folder.
export function freshHome() {
  const home = mkdtempSync(join(tmpdir(), "kerfwise-e2e-"));
  for (const folder of [".local/share", ".config", ".cache", "Downloads", "work"]) {
    mkdirSync(join(home, folder), { recursive: true });
  }
  mkdirSync(join(home, "runtime"), { mode: 0o700 });
  return home;
}

export async function freePort() {
  const server = createServer();
  await new Promise((done) => server.listen(0, "127.0.0.1", done));
  const { port } = server.address();
  await new Promise((done) => server.close(done));
  return port;
}

// What the window is started with: the fresh home's folders and the debugging port.
export function appEnvironment(home, port) {
  return {
    PATH: process.env.PATH,
    DISPLAY: process.env.DISPLAY,
    XAUTHORITY: process.env.XAUTHORITY ?? "",
    LANG: "C.UTF-8",
    HOME: home,
    XDG_DATA_HOME: join(home, ".local/share"),
    XDG_CONFIG_HOME: join(home, ".config"),
    XDG_CACHE_HOME: join(home, ".cache"),
    XDG_RUNTIME_DIR: join(home, "runtime"),
    // Test-only: the engine refuses to run as root with its sandbox on.
    QTWEBENGINE_DISABLE_SANDBOX: "1",
    QTWEBENGINE_REMOTE_DEBUGGING: `127.0.0.1:${port}`,
  };
}

// Collects the host's JSON event lines and lets a test wait for one.
function eventLog(stream) {
  const events = [];
  const waiters = new Set();
  let pending = "";
  stream.setEncoding("utf8");
  stream.on("data", (chunk) => {
    pending += chunk;
    const lines = pending.split("\n");
    pending = lines.pop();
    for (const line of lines) {
      let event;
      try {
        event = JSON.parse(line);
      } catch {
        continue;
      }
      events.push(event);
      for (const waiter of waiters) waiter(event);
    }
  });
  // `after`: only events from that index of the log on count.
  const waitFor = (matches, timeoutMs = START_TIMEOUT_MS, after = 0) => {
    const found = events.slice(after).find(matches);
    if (found) return Promise.resolve(found);
    return new Promise((done, failed) => {
      const timer = setTimeout(() => {
        waiters.delete(waiter);
        failed(new Error(`timed out waiting for a host event; got ${JSON.stringify(events)}`));
      }, timeoutMs);
      const waiter = (event) => {
        if (!matches(event)) return;
        clearTimeout(timer);
        waiters.delete(waiter);
        done(event);
      };
      waiters.add(waiter);
    });
  };
  return { events, waitFor };
}

async function debuggerUrl(port) {
  const response = await fetch(`http://127.0.0.1:${port}/json/version`);
  const { webSocketDebuggerUrl } = await response.json();
  return webSocketDebuggerUrl;
}

// Playwright on the window's debugging port, through the proxy; answers { proxy, browser }.
async function connectOverProxy(port) {
  const proxy = await startCdpProxy(port);
  try {
    const url = new URL(await debuggerUrl(port));
    url.port = String(proxy.port);
    return { proxy, browser: await chromium.connectOverCDP(url.toString()) };
  } catch (error) {
    await proxy.close();
    throw error;
  }
}

// Connects to a window started without the test host's events (the shipped program): waits for
// its debugging port to answer, then for its page; answers { proxy, browser, page }.
export async function connectToWindow(port, child) {
  const deadline = Date.now() + START_TIMEOUT_MS;
  for (;;) {
    if (child.exitCode !== null || child.signalCode !== null) {
      throw new Error(`Kerfwise ended during start-up (${child.exitCode ?? child.signalCode})`);
    }
    try {
      await debuggerUrl(port);
      break;
    } catch (error) {
      if (Date.now() > deadline) throw error;
      await new Promise((done) => setTimeout(done, 100));
    }
  }
  const { proxy, browser } = await connectOverProxy(port);
  try {
    return { proxy, browser, page: await pageOf(browser) };
  } catch (error) {
    await proxy.close();
    throw error;
  }
}

async function pageOf(browser) {
  const deadline = Date.now() + START_TIMEOUT_MS;
  while (Date.now() < deadline) {
    for (const context of browser.contexts()) {
      const page = context.pages().find((candidate) => candidate.url() === pageUrl);
      if (page) return page;
    }
    await new Promise((done) => setTimeout(done, 50));
  }
  throw new Error("the window's page did not appear over the debugging port");
}

function exitOf(child) {
  if (child.exitCode !== null || child.signalCode !== null) {
    return Promise.resolve({ code: child.exitCode, signal: child.signalCode });
  }
  return new Promise((done) => child.once("exit", (code, signal) => done({ code, signal })));
}

async function waitForExit(child, what) {
  let timer;
  const timeout = new Promise((done) => {
    timer = setTimeout(() => done(null), EXIT_TIMEOUT_MS);
  });
  const exit = await Promise.race([exitOf(child), timeout]);
  clearTimeout(timer);
  if (!exit) {
    child.kill("SIGKILL");
    throw new Error(`Kerfwise did not end within ${EXIT_TIMEOUT_MS} ms after ${what}`);
  }
  return exit;
}

// Starts the window. `home` keeps local storage and the app's data between starts.
export async function startApp({ home = freshHome(), dialogAnswers = [] } = {}) {
  if (!process.env.DISPLAY) throw new Error("no X display: run the window tests under xvfb-run -a");
  const answersFile = join(home, "dialog-answers.json");
  writeFileSync(answersFile, JSON.stringify(dialogAnswers));
  const port = await freePort();
  const started = Date.now();
  const child = spawn(testHostPath, ["--dialog-answers", answersFile], {
    cwd: join(home, "work"),
    env: appEnvironment(home, port),
    stdio: ["pipe", "pipe", "pipe"],
  });
  // A write after the program has ended is reported by the exit check, not as a crash here.
  child.stdin.on("error", () => {});
  let stderr = "";
  child.stderr.setEncoding("utf8");
  child.stderr.on("data", (chunk) => {
    stderr = (stderr + chunk).slice(-20_000);
  });
  const { events, waitFor } = eventLog(child.stdout);
  const ended = exitOf(child).then((exit) => {
    throw new Error(`Kerfwise ended during start-up (${JSON.stringify(exit)}):\n${stderr}`);
  });

  let proxy;
  let browser;
  try {
    const loaded = await Promise.race([waitFor((event) => event.event === "page-loaded"), ended]);
    if (!loaded.ok) throw new Error(`the page did not load:\n${stderr}`);
    const pageReadyMs = Date.now() - started;
    ({ proxy, browser } = await connectOverProxy(port));
    const page = await pageOf(browser);
    // Playwright would dismiss a dialog nobody listens for through the protocol, which this
    // engine does not support; the window's own dialog stays for app.answerDialog.
    page.on("dialog", () => {});
    ended.catch(() => {});

    const finish = async (how, what) => {
      how();
      const exit = await waitForExit(child, what);
      await proxy.close();
      return exit;
    };
    return {
      home,
      page,
      browser,
      events,
      waitFor,
      pageReadyMs,
      pid: child.pid,
      stderr: () => stderr,
      // Later dialogs take their answers from this list, counted from the first dialog shown.
      setDialogAnswers: (answers) => writeFileSync(answersFile, JSON.stringify(answers)),
      // Answers the next JavaScript confirm or prompt the window shows (its real Qt dialog):
      // OK with `text` for a prompt, or Cancel. Answers queue up in order.
      answerDialog: ({ accept, text = "" }) =>
        child.stdin.write(accept ? `dialog accept ${text}\n` : "dialog dismiss\n"),
      // Sends one line to the test host (see test_control.h) and answers the first event
      // after it that `reply` matches, when given.
      command: (line, reply) => {
        const after = events.length;
        child.stdin.write(`${line}\n`);
        return reply ? waitFor(reply, 20_000, after) : Promise.resolve(null);
      },
      // { active, visible, minimized } of the window.
      windowState: async () => {
        const after = events.length;
        child.stdin.write("window state\n");
        return waitFor((event) => event.event === "window-state", 20_000, after);
      },
      // { maximized, x, y, width, height, screen: [x, y, width, height] } of the window: its
      // frame's position, its inner size and its screen's available area.
      windowPlace: async () => {
        const after = events.length;
        child.stdin.write("window place\n");
        return waitFor((event) => event.event === "window-place", 20_000, after);
      },
      // Closes the window as its close button does; answers { code, signal }.
      close: () => finish(() => child.stdin.write("close\n"), "closing its window"),
      // Ends the program with a signal, as a session logout or `kill` does.
      terminate: (signal = "SIGTERM") => finish(() => child.kill(signal), signal),
      screenshot: (path) => page.screenshot({ path }),
    };
  } catch (error) {
    child.kill("SIGKILL");
    await proxy?.close();
    ended.catch(() => {});
    throw error;
  }
}

// First-run setup, its output folder chosen in the native dialog (the next dialog answer).
export async function setUpWithOutputFolder(page) {
  await page.locator("#setup-overlay").waitFor({ state: "visible" });
  await page.click("#setup-browse");
  await page.locator("#toast", { hasText: "Output folder selected." }).waitFor();
  await page.click("#setup-save");
  await page.locator("#setup-overlay").waitFor({ state: "hidden" });
}

// The sample job, then "Build CNC Files": the package screen shows the sample's package.
export async function buildSamplePackage(page) {
  await page.click('#nav button[data-page="job"]');
  await page.locator("#page-actions button", { hasText: "Open Sample" }).click();
  await page.locator("#page-production.current").waitFor();
  await page.locator("#page-actions button", { hasText: "Build CNC Files" }).click();
  await page.locator("#page-package.current").waitFor();
}

// Starts the program once more in `home` while a window may be running there, and waits for
// it to end; answers { code, signal, events, stderr, ms }.
export async function startAgain(home) {
  const started = Date.now();
  const child = spawn(testHostPath, [], {
    cwd: join(home, "work"),
    env: appEnvironment(home, await freePort()),
    stdio: ["ignore", "pipe", "pipe"],
  });
  let stderr = "";
  child.stderr.setEncoding("utf8");
  child.stderr.on("data", (chunk) => {
    stderr += chunk;
  });
  const { events } = eventLog(child.stdout);
  const exit = await waitForExit(child, "a second start");
  return { ...exit, events, stderr, ms: Date.now() - started };
}

// How many distinct colours a PNG screenshot holds, counted by the page's own canvas.
export function distinctColours(page, png) {
  return page.evaluate(async (base64) => {
    const image = new Image();
    image.src = `data:image/png;base64,${base64}`;
    await image.decode();
    const canvas = document.createElement("canvas");
    canvas.width = image.width;
    canvas.height = image.height;
    const context = canvas.getContext("2d");
    context.drawImage(image, 0, 0);
    const { data } = context.getImageData(0, 0, image.width, image.height);
    const colours = new Set();
    for (let i = 0; i < data.length; i += 4) {
      colours.add((data[i] << 16) | (data[i + 1] << 8) | data[i + 2]);
    }
    return colours.size;
  }, png.toString("base64"));
}
