// Start-up time and memory of the desktop window, side by side with the same window and engine
// set-up showing a blank page. Run under an X server:
//   xvfb-run -a node bench/window_startup.mjs [runs]
// Each run starts the window with a fresh home (a first start: the engine makes its profile, the
// page a new job), then with a copy of a home one start of the page has left behind (a later
// start: profile and job kept). It takes the time from process start to the page's load event
// and the CPU time each process used until then, waits for it to settle, then sums RSS and PSS
// over the whole process tree (the host and the engine's helper processes). Runs of the page
// and of the blank page take turns, so both see the same machine. Uses the test host, which is
// the same window with scripted dialogs, because it reports the page's load on stdout.
// KERFWISE_BUILD_DIR names the build tree (default build).
import { spawn } from "node:child_process";
import { cpSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";

const repoRoot = resolve(dirname(fileURLToPath(import.meta.url)), "..");
const host = join(
  repoRoot,
  process.env.KERFWISE_BUILD_DIR ?? "build",
  "desktop/src/host/kerfwise-test-host",
);
const runs = Number(process.argv[2] ?? 5);
const SETTLE_MS = 2000;
// Linux reports process times in clock ticks of 1/100 s on every platform it runs on here.
const CLOCK_TICKS = 100;

function freshHome() {
  const home = mkdtempSync(join(tmpdir(), "kerfwise-bench-"));
  mkdirSync(join(home, "runtime"), { mode: 0o700 });
  return home;
}

function parentOf(pid) {
  try {
    const stat = readFileSync(`/proc/${pid}/stat`, "utf8");
    return Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]);
  } catch {
    return -1;
  }
}

function processTree(root) {
  const pids = readdirSync("/proc")
    .filter((name) => /^\d+$/.test(name))
    .map(Number);
  const tree = new Set([root]);
  for (let grew = true; grew;) {
    grew = false;
    for (const pid of pids) {
      if (!tree.has(pid) && tree.has(parentOf(pid))) {
        tree.add(pid);
        grew = true;
      }
    }
  }
  return [...tree];
}

function kibFrom(text, field) {
  const match = text.match(new RegExp(`^${field}:\\s+(\\d+) kB`, "m"));
  return match ? Number(match[1]) : 0;
}

// CPU milliseconds used so far by the host process (the window, the engine's browser side and
// its in-process GPU thread) and by the engine's helper processes (the page's renderer and the
// zygotes it comes from).
function treeCpu(root) {
  const cpu = { host: 0, helpers: 0 };
  for (const pid of processTree(root)) {
    try {
      const stat = readFileSync(`/proc/${pid}/stat`, "utf8");
      const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
      const ms = ((Number(fields[11]) + Number(fields[12])) * 1000) / CLOCK_TICKS;
      cpu[pid === root ? "host" : "helpers"] += ms;
    } catch {
      // The process ended while being read.
    }
  }
  return cpu;
}

function treeMemory(root) {
  let rss = 0;
  let pss = 0;
  const pids = processTree(root);
  for (const pid of pids) {
    try {
      rss += kibFrom(readFileSync(`/proc/${pid}/status`, "utf8"), "VmRSS");
      pss += kibFrom(readFileSync(`/proc/${pid}/smaps_rollup`, "utf8"), "Pss");
    } catch {
      // The process ended while being read.
    }
  }
  return { processes: pids.length, rssMiB: rss / 1024, pssMiB: pss / 1024 };
}

// `from`: a home to start from a copy of (none: a fresh one); `keepHome`: leave it behind.
async function oneRun(blank, { from, keepHome = false } = {}) {
  const home = freshHome();
  if (from) cpSync(from, home, { recursive: true });
  const started = process.hrtime.bigint();
  const child = spawn(host, blank ? ["--blank-page"] : [], {
    env: {
      PATH: process.env.PATH,
      DISPLAY: process.env.DISPLAY,
      XAUTHORITY: process.env.XAUTHORITY ?? "",
      HOME: home,
      XDG_RUNTIME_DIR: join(home, "runtime"),
      QTWEBENGINE_DISABLE_SANDBOX: "1",
    },
    stdio: ["pipe", "pipe", "ignore"],
  });
  let cpu;
  const loadedMs = await new Promise((done, failed) => {
    let text = "";
    child.stdout.setEncoding("utf8");
    child.stdout.on("data", (chunk) => {
      text += chunk;
      if (text.includes('"page-loaded"') && !cpu) {
        cpu = treeCpu(child.pid);
        done(Number(process.hrtime.bigint() - started) / 1e6);
      }
    });
    child.once("exit", (code) => failed(new Error(`the window ended early (${code})`)));
  });
  await new Promise((done) => setTimeout(done, SETTLE_MS));
  const memory = treeMemory(child.pid);
  const exited = new Promise((done) => child.once("exit", done));
  child.stdin.write("close\n");
  await exited;
  if (!keepHome) rmSync(home, { recursive: true, force: true });
  return { home, loadedMs, cpu, ...memory };
}

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

if (!process.env.DISPLAY) {
  console.error("no X display: run as xvfb-run -a node bench/window_startup.mjs");
  process.exit(1);
}
// One scenario: `runs` starts of the page and of the blank page, taking turns.
async function measure(title, options) {
  const results = { page: [], blank: [] };
  for (let i = 0; i < runs; i++) {
    for (const kind of ["page", "blank"]) {
      const result = await oneRun(kind === "blank", options);
      results[kind].push(result);
      console.log(
        `${title}, run ${i + 1}, ${kind}: start to page loaded ${result.loadedMs.toFixed(0)} ms; ` +
          `${result.processes} processes, RSS ${result.rssMiB.toFixed(0)} MiB, ` +
          `PSS ${result.pssMiB.toFixed(0)} MiB; CPU to page loaded: host ${result.cpu.host.toFixed(0)}, ` +
          `helpers ${result.cpu.helpers.toFixed(0)} ms`,
      );
    }
  }
  const medians = {};
  for (const kind of ["page", "blank"]) {
    const pick = (key) => results[kind].map((result) => result[key]);
    medians[kind] = {
      loadedMs: median(pick("loadedMs")),
      pssMiB: median(pick("pssMiB")),
    };
    const cpuOf = (part) => median(results[kind].map((result) => result.cpu[part])).toFixed(0);
    console.log(
      `${title}, ${kind}, median of ${runs}: start to page loaded ${medians[kind].loadedMs.toFixed(0)} ms ` +
        `(min ${Math.min(...pick("loadedMs")).toFixed(0)}, max ${Math.max(...pick("loadedMs")).toFixed(0)}); ` +
        `RSS ${median(pick("rssMiB")).toFixed(0)} MiB, PSS ${medians[kind].pssMiB.toFixed(0)} MiB; ` +
        `CPU to page loaded: host ${cpuOf("host")}, helpers ${cpuOf("helpers")} ms`,
    );
  }
  console.log(
    `${title}: page against blank page: start ${(medians.page.loadedMs / medians.blank.loadedMs).toFixed(2)}x, ` +
      `PSS ${(medians.page.pssMiB - medians.blank.pssMiB).toFixed(0)} MiB more`,
  );
}

await measure("first start");
// The home a first start of the page leaves: the engine's profile, the job in local storage and
// the durable copy. Both windows of the later start begin from copies of it.
const { home: earlier } = await oneRun(false, { keepHome: true });
await measure("later start", { from: earlier });
rmSync(earlier, { recursive: true, force: true });
