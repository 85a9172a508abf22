// The window as the Debian package installs it, run from the package's unpacked contents (the
// folder in KERFWISE_PACKAGE_ROOT; scripts/check-package sets it): the shipped program starts
// under the test run's X server, loads its page, and carries the window class its launcher
// entry names, so the launcher groups the window with the entry.
//
//   KERFWISE_PACKAGE_ROOT=/tmp/unpacked xvfb-run -a node --test tests/package/
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync, spawn } from "node:child_process";
import { mkdirSync, readFileSync } from "node:fs";
import { join } from "node:path";
import {
  appEnvironment,
  connectToWindow,
  distinctColours,
  freePort,
  freshHome,
  testOutput,
} from "../desktop/harness.mjs";

const root = process.env.KERFWISE_PACKAGE_ROOT;
const desktopEntry = "usr/share/applications/com.kerfwise.desktop.desktop";

function entryKey(text, key) {
  const line = text.split("\n").find((candidate) => candidate.startsWith(`${key}=`));
  return line?.slice(key.length + 1);
}

// The classes (instance and class name) of the X11 windows titled `title`, from the server's
// window tree; Qt's own helper windows carry the title too, without a class.
function windowClassesByTitle(title) {
  const tree = execFileSync("xwininfo", ["-root", "-tree"], { encoding: "utf8" });
  const pattern = new RegExp(`"${title}": \\("([^"]*)" "([^"]*)"\\)`);
  return tree
    .split("\n")
    .map((line) => line.match(pattern))
    .filter(Boolean)
    .map(([, instance, name]) => ({ instance, name }));
}

function exitOf(child) {
  if (child.exitCode !== null || child.signalCode !== null) return Promise.resolve(child.exitCode);
  return new Promise((done) => child.once("exit", (code) => done(code)));
}

test(
  "the packaged window loads its page with the window class its launcher entry names",
  { skip: !root && "KERFWISE_PACKAGE_ROOT is not set" },
  async () => {
    const home = freshHome();
    const port = await freePort();
    const child = spawn(join(root, "usr/bin/kerfwise"), [], {
      cwd: join(home, "work"),
      env: appEnvironment(home, port),
      stdio: ["ignore", "ignore", "pipe"],
    });
    let stderr = "";
    child.stderr.setEncoding("utf8");
    child.stderr.on("data", (chunk) => {
      stderr = (stderr + chunk).slice(-20_000);
    });
    let proxy;
    try {
      let page;
      ({ proxy, page } = await connectToWindow(port, child));
      await page.locator("#nav button").first().waitFor();
      assert.equal(await page.title(), "Kerfwise");

      const entry = readFileSync(join(root, desktopEntry), "utf8");
      assert.deepEqual(
        windowClassesByTitle("Kerfwise").map(({ name }) => name),
        [entryKey(entry, "StartupWMClass")],
      );

      mkdirSync(testOutput, { recursive: true });
      const png = await page.screenshot({ path: join(testOutput, "packaged-window.png") });
      assert.ok((await distinctColours(page, png)) > 2, "the packaged window shows a blank page");
    } catch (error) {
      error.message += `\n${stderr}`;
      throw error;
    } finally {
      child.kill("SIGTERM");
      const code = await exitOf(child);
      await proxy?.close();
      assert.equal(code, 0, `the packaged window ended with ${code} on SIGTERM:\n${stderr}`);
    }
  },
);
