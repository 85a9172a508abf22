// The sheet-layout requests that cost the most: many pieces on one large sheet in either cut,
// limited stock holding one piece a sheet, a thousand offcuts that nothing fits, the largest
// request text accepted and one too large. Each runs through kerfwise-cli with the default time
// limit and prints its wall time, peak memory and what it answered; asserts nothing. Figures
// vary with the machine's load.
//   node bench/sheet-layout-limits.bench.mjs [case names...]
// The engine is the program KERFWISE_CLI names, else the repository's build folder's; peak
// memory needs GNU time at /usr/bin/time.
import { spawnSync } from "node:child_process";
import { existsSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { fileURLToPath } from "node:url";

const cli =
  process.env.KERFWISE_CLI ||
  fileURLToPath(new URL("../build/desktop/src/cli/kerfwise-cli", import.meta.url));
if (!existsSync(cli)) {
  console.error(`No kerfwise-cli at ${cli}: build it or set KERFWISE_CLI.`);
  process.exit(1);
}
const gnuTime = existsSync("/usr/bin/time") ? "/usr/bin/time" : null;

// A repeatable stream of whole numbers from lo to hi.
function numbers(seed) {
  let state = seed >>> 0;
  return (lo, hi) => {
    state = (Math.imul(state, 1664525) + 1013904223) >>> 0;
    return lo + (state % (hi - lo + 1));
  };
}

// `count` pieces of 20 to 40 on sheets that would hold them at four fifths of their area.
function oneLargeSheet(count, cuts) {
  const next = numbers(count);
  const pieces = [];
  let area = 0;
  for (let i = 0; i < count; i += 1) {
    const piece = { id: `p${i}`, width: next(20, 40), length: next(20, 40), quantity: 1 };
    area += piece.width * piece.length;
    pieces.push(piece);
  }
  const side = Math.ceil(Math.sqrt(area / 0.8));
  return { sheets: [{ width: side, length: side }], pieces, spacing: 1, margin: 0, cuts };
}

// `count` offcuts of one stock, each holding one piece.
function onePieceASheet(count) {
  return {
    sheets: [{ width: 100, length: 100, quantity: count }],
    pieces: [{ id: "square", width: 80, length: 80, quantity: count }],
    spacing: 4,
    margin: 0,
    cuts: "free",
    rotation: true,
  };
}

// A thousand offcuts too small for any piece, before the full sheets.
function uselessOffcuts() {
  const next = numbers(7);
  const sheets = [];
  for (let i = 0; i < 1000; i += 1) sheets.push({ width: 40, length: 40, quantity: 1 });
  sheets.push({ width: 1220, length: 2440 });
  const pieces = [];
  for (let i = 0; i < 2000; i += 1) {
    pieces.push({ id: `p${i}`, width: next(50, 400), length: next(50, 800), quantity: 1 });
  }
  return { sheets, pieces, spacing: 4, margin: 10, cuts: "free", rotation: true };
}

// 50,000 pieces whose ids fill the text to `bytes`.
function paddedRequest(bytes) {
  const count = 50000;
  const template = JSON.stringify({ id: "", width: 100, length: 200, quantity: 1 }).length + 1;
  const idLength = Math.max(1, Math.floor((bytes - 200) / count) - template);
  const pad = "x".repeat(idLength - 6);
  const pieces = [];
  for (let i = 0; i < count; i += 1) {
    pieces.push({
      id: `${String(i).padStart(6, "0")}${pad}`,
      width: 100,
      length: 200,
      quantity: 1,
    });
  }
  return {
    sheets: [{ width: 2440, length: 1220 }],
    pieces,
    spacing: 4,
    margin: 10,
    cuts: "free",
  };
}

// Small pieces, far more than a request may hold, filling the text to `bytes`.
function tooManyPieces(bytes) {
  const pieces = [];
  let length = 0;
  for (let i = 0; length < bytes; i += 1) {
    const piece = { id: `p${i}`, width: 10, length: 20 };
    length += JSON.stringify(piece).length + 1;
    pieces.push(piece);
  }
  return { sheets: [{ width: 2440, length: 1220 }], pieces, spacing: 4, margin: 10, cuts: "free" };
}

const MiB = 1024 * 1024;
const cases = {
  "free 20000 on a large sheet": () => oneLargeSheet(20000, "free"),
  "free 50000 on a large sheet": () => oneLargeSheet(50000, "free"),
  "guillotine 20000 on a large sheet": () => oneLargeSheet(20000, "guillotine"),
  "guillotine 50000 on a large sheet": () => oneLargeSheet(50000, "guillotine"),
  "5000 offcuts, one piece each": () => onePieceASheet(5000),
  "20000 offcuts, one piece each": () => onePieceASheet(20000),
  "50000 offcuts, one piece each": () => onePieceASheet(50000),
  "1000 offcuts nothing fits": uselessOffcuts,
  "largest text accepted (64 MiB)": () => paddedRequest(64 * MiB - 1024),
  "100 MB text, 50000 pieces": () => paddedRequest(100 * 1000 * 1000),
  "100 MB text, millions of pieces": () => tooManyPieces(100 * 1000 * 1000),
};

const wanted = process.argv.slice(2);
const folder = mkdtempSync(join(tmpdir(), "kerfwise-limits-"));
try {
  console.log(
    `${"case".padEnd(34)} ${"text".padStart(9)} ${"wall".padStart(8)} ${"peak".padStart(9)}  answer`,
  );
  for (const [name, make] of Object.entries(cases)) {
    if (wanted.length > 0 && !wanted.some((w) => name.includes(w))) continue;
    const text = JSON.stringify(make());
    const file = join(folder, "request.json");
    writeFileSync(file, text);
    const program = gnuTime ?? cli;
    const args = gnuTime ? ["-f", "%e %M", cli, "lay_out_sheets", "-"] : ["lay_out_sheets", "-"];
    const started = performance.now();
    const run = spawnSync(program, args, {
      input: text,
      maxBuffer: 1024 * MiB,
      encoding: "utf8",
    });
    const wall = (performance.now() - started) / 1000;
    const timeLine = gnuTime ? run.stderr.trim().split("\n").pop() : "";
    const peakKiB = gnuTime ? Number(timeLine.split(" ")[1]) : NaN;
    let answer;
    if (run.status === 0) {
      const sheets = JSON.parse(run.stdout).sheets;
      answer = `${sheets.length} sheet(s)`;
    } else {
      const error = run.stderr.trim().split("\n")[0];
      answer = `exit ${run.status}: ${error.slice(0, 90)}`;
    }
    const peak = Number.isFinite(peakKiB) ? `${(peakKiB / 1024).toFixed(0)} MiB` : "?";
    console.log(
      `${name.padEnd(34)} ${`${(text.length / MiB).toFixed(1)} MiB`.padStart(9)} ${`${wall.toFixed(2)} s`.padStart(8)} ${peak.padStart(9)}  ${answer}`,
    );
  }
} finally {
  rmSync(folder, { recursive: true, force: true });
}
