// Starts the loopback host and drives its page with Debian's Chromium. The same tests run the
// Linux build (build/desktop/src/browser_host/kerfwise-browser-host) natively and, with
// KERFWISE_HOST_EXE naming kerfwise.exe, the Windows program under Wine in a fresh prefix
// (KERFWISE_WINE_PREFIX, made by the caller with DISPLAY already set).
//
//   const session = newSession();
//   const host = await startHost(session, { dialogAnswers: [session.outputFolder.host] });
//   ... host.address ...; await host.stop();
import { spawn } from "node:child_process";
import {
  existsSync,
  mkdirSync,
  mkdtempSync,
  readdirSync,
  rmSync,
  statSync,
  writeFileSync,
} from "node:fs";
import { request as httpRequest } from "node:http";
import { connect } from "node:net";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";

export const repoRoot = resolve(dirname(fileURLToPath(import.meta.url)), "../..");
export const testOutput = join(repoRoot, "test-output");
const windowsExe = process.env.KERFWISE_HOST_EXE;
export const underWine = Boolean(windowsExe);
const linuxHost = join(repoRoot, "build/desktop/src/browser_host/kerfwise-browser-host");
const wine = "/usr/lib/wine/wine64";
const START_TIMEOUT_MS = 90_000;
const EXIT_TIMEOUT_MS = 20_000;

// A path of this machine as the host program sees it (Wine maps / to Z:).
export function hostPath(localPath) {
  return underWine ? `Z:${localPath.replaceAll("/", "\\")}` : localPath;
}

// A fresh place for the program's data and output: a home with its own XDG data folder, or
// (under Wine) the prefix, whose output folder is on its C: drive. `remove()` clears it away.
// The scratch folder (which holds the dialog answers) is named in more than ASCII, as a
// user's folders often are.
export function newSession() {
  if (underWine) {
    const prefix = process.env.KERFWISE_WINE_PREFIX;
    const name = `kerfwise-out-${Date.now()}`;
    const scratch = mkdtempSync(join(tmpdir(), "kerfwise-host-Café Ø-"));
    return {
      prefix,
      dataRoot: join(prefix, "drive_c/users"),
      outputFolder: { host: `C:\\${name}`, local: join(prefix, "drive_c", name) },
      scratch,
      remove: () => {
        rmSync(scratch, { recursive: true, force: true });
        rmSync(join(prefix, "drive_c", name), { recursive: true, force: true });
      },
    };
  }
  const home = mkdtempSync(join(tmpdir(), "kerfwise-host-Café Ø-"));
  const output = join(home, "output");
  mkdirSync(join(home, ".local/share"), { recursive: true });
  return {
    home,
    dataRoot: join(home, ".local/share"),
    outputFolder: { host: output, local: output },
    scratch: home,
    remove: () => rmSync(home, { recursive: true, force: true }),
  };
}

function environment(session) {
  const base = { PATH: process.env.PATH, DISPLAY: process.env.DISPLAY ?? "", LANG: "C.UTF-8" };
  if (underWine) {
    return {
      ...base,
      HOME: process.env.HOME,
      WINEPREFIX: session.prefix,
      WINEDEBUG: "-all",
      WINEDLLOVERRIDES: "mscoree,mshtml=;winemenubuilder.exe=d",
    };
  }
  return { ...base, HOME: session.home, XDG_DATA_HOME: join(session.home, ".local/share") };
}

// Runs the program with `args`; answers the child process with its output collected.
export function runProgram(session, args) {
  const [command, commandArgs] = underWine ? [wine, [windowsExe, ...args]] : [linuxHost, args];
  const child = spawn(command, commandArgs, {
    cwd: session.scratch,
    env: environment(session),
    stdio: ["ignore", "pipe", "pipe"],
  });
  child.output = "";
  child.errors = "";
  child.stdout.setEncoding("utf8").on("data", (chunk) => (child.output += chunk));
  child.stderr.setEncoding("utf8").on("data", (chunk) => (child.errors += chunk));
  child.ended = new Promise((done) => child.on("exit", (code, signal) => done({ code, signal })));
  return child;
}

export async function waitUntil(check, what, timeoutMs = 20_000) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const value = await check();
    if (value) return value;
    if (Date.now() > end) throw new Error(`timed out waiting until ${what}`);
    await new Promise((done) => setTimeout(done, 100));
  }
}

const addressLine = /^Kerfwise is at (http:\/\/127\.0\.0\.1:(\d+)\/#key=([0-9a-f]+))$/m;

// Answers the address the program printed: { address, port, key }.
export async function printedAddress(child, timeoutMs = START_TIMEOUT_MS) {
  const match = await waitUntil(
    () => {
      if (child.exitCode !== null && !addressLine.test(child.output)) {
        throw new Error(`the host ended (${child.exitCode}): ${child.output}${child.errors}`);
      }
      return addressLine.exec(child.output);
    },
    "the host prints its address",
    timeoutMs,
  );
  return { address: match[1], port: Number(match[2]), key: match[3] };
}

// Starts `--no-browser` (with dialog answers, given as the program's paths); answers the
// running host { child, address, port, key, startedAt, stop() }.
export async function startHost(session, { dialogAnswers = [], args = [] } = {}) {
  const answersFile = join(session.scratch, `answers-${Date.now()}.json`);
  writeFileSync(answersFile, JSON.stringify(dialogAnswers));
  const startedAt = Date.now();
  const child = runProgram(session, [
    "--no-browser",
    "--dialog-answers",
    hostPath(answersFile),
    ...args,
  ]);
  const printed = await printedAddress(child);
  const stop = async () => {
    // Wine gives a GUI program started from a shell no console, so no Ctrl+C reaches it: it
    // is ended as a whole, which also shows that nothing is left behind (lock, port).
    if (child.exitCode === null) child.kill(underWine ? "SIGTERM" : "SIGINT");
    const timer = setTimeout(() => child.kill("SIGKILL"), EXIT_TIMEOUT_MS);
    const ended = await child.ended;
    clearTimeout(timer);
    return ended;
  };
  return { child, ...printed, startedAt, stop };
}

// True while something accepts connections on the port.
export function portOpen(port) {
  return new Promise((done) => {
    const socket = connect(port, "127.0.0.1");
    socket.on("connect", () => {
      socket.destroy();
      done(true);
    });
    socket.on("error", () => done(false));
  });
}

// The Part Library folder the program keeps its stored drawings in, found under the data root.
export function partLibraryFolder(session) {
  const search = (folder, depth) => {
    if (depth > 6 || !existsSync(folder)) return null;
    for (const name of readdirSync(folder)) {
      const path = join(folder, name);
      if (!statSync(path).isDirectory()) continue;
      if (name === "part-library") return path;
      const found = search(path, depth + 1);
      if (found) return found;
    }
    return null;
  };
  return search(session.dataRoot, 0);
}

// A keyed request as the page makes it, or altered by `headers` (null drops one; node:http
// lets a test send any Host); answers { status, headers, text }.
export function postCommand(host, name, args, headers = {}) {
  const all = {
    Host: `127.0.0.1:${host.port}`,
    "X-Kerfwise-Key": host.key,
    Origin: `http://127.0.0.1:${host.port}`,
    "Content-Type": "application/json",
    ...headers,
  };
  for (const [header, value] of Object.entries(all)) if (value === null) delete all[header];
  const body = JSON.stringify(args);
  return new Promise((done, failed) => {
    const request = httpRequest(
      { host: "127.0.0.1", port: host.port, method: "POST", path: `/kerfwise/command/${name}` },
      (response) => {
        let text = "";
        response.setEncoding("utf8");
        response.on("data", (chunk) => (text += chunk));
        response.on("end", () =>
          done({ status: response.statusCode, headers: response.headers, text }),
        );
      },
    );
    request.on("error", failed);
    for (const [header, value] of Object.entries(all)) request.setHeader(header, value);
    request.setHeader("Content-Length", Buffer.byteLength(body));
    request.end(body);
  });
}

export async function setUpWithOutputFolder(page) {
  await page.locator("#setup-overlay").waitFor({ state: "visible" });
  await page.click("#setup-browse");
  await page.locator("#toast", { hasText: "Output folder selected." }).waitFor();
  await page.click("#setup-save");
  await page.locator("#setup-overlay").waitFor({ state: "hidden" });
}
