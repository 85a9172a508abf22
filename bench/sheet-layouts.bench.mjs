// Times a package laid out on sheets for a large job, as "Build CNC Files" makes it in the
// window: the requests, the engine's layouts (through kerfwise-cli, which serves the same
// command as the window's bridge), the package from the answers with every DXF read back, and
// the cutting diagrams' pictures. Prints each step and the total in milliseconds, with the
// sheets laid out; asserts nothing. Figures vary with the machine's load.
//   node bench/sheet-layouts.bench.mjs [pieces]
// The engine is the program KERFWISE_CLI names, else the repository's build folder's.
import { spawnSync } from "node:child_process";
import { existsSync } from "node:fs";
import { fileURLToPath } from "node:url";
import { performance } from "node:perf_hooks";
import { sheetPicture } from "../src/app/dxf-picture.js";
import { pieceRuns } from "../src/engine/cut-list.js";
import { freshDocument } from "../src/engine/job/defaults.js";
import { keptAnswer, sheetLayoutRequests } from "../src/engine/layout/sheet-layout.js";
import { checkedPackage, storedPackageLayout } from "../src/engine/package.js";
import { generatedCutList } from "./generated-cut-list.mjs";

const wantedPieces = Number(process.argv[2] ?? 2000);
const cli =
  process.env.KERFWISE_CLI ||
  fileURLToPath(new URL("../build/desktop/src/cli/kerfwise-cli", import.meta.url));
if (!existsSync(cli)) {
  console.error(`No kerfwise-cli at ${cli}: build it or set KERFWISE_CLI.`);
  process.exit(1);
}

// Rows of the generated list until the pieces reach the wanted count.
function jobOf(pieces) {
  const doc = freshDocument();
  Object.assign(doc.job, { customer: "Bench", name: "Sheets" });
  doc.settings.sheetLayouts = true;
  const rows = generatedCutList(pieces);
  let count = 0;
  doc.rows = [];
  for (const row of rows) {
    if (count >= pieces) break;
    const qty = Math.min(Number(row.qty), pieces - count);
    doc.rows.push({ ...row, qty: String(qty) });
    count += qty;
  }
  return doc;
}

function timed(work) {
  const start = performance.now();
  const result = work();
  return [result, performance.now() - start];
}

const doc = jobOf(wantedPieces);
const runs = pieceRuns(doc);
const [asked, askMs] = timed(() => sheetLayoutRequests(doc, runs));
if (!asked.ok) {
  console.error(asked.notice);
  process.exit(1);
}
const [answers, engineMs] = timed(() =>
  asked.requests.map(({ request }) => {
    const result = spawnSync(cli, ["lay_out_sheets", "-"], {
      input: JSON.stringify(request),
      encoding: "utf8",
      maxBuffer: 256 * 1024 * 1024,
    });
    if (result.status !== 0) throw new Error(result.stderr);
    return keptAnswer(request, JSON.parse(result.stdout));
  }),
);
const [checked, packageMs] = timed(() => checkedPackage(doc, answers));
if (!checked.ok) {
  console.error(checked.notice);
  process.exit(1);
}
doc.generated = checked.generated;
const [pictures, diagramsMs] = timed(() => {
  const layout = storedPackageLayout(doc);
  return layout.files.map((file) => sheetPicture(file, layout));
});

const pieces = runs.reduce((sum, run) => sum + run.quantity, 0);
const limits = asked.requests.map(({ request }) => request.timeLimitMs);
console.log(
  `${pieces} pieces, ${asked.requests.length} materials (engine time limit ${limits[0]} ms each)`,
);
for (const { material } of asked.requests) {
  const sheets = Object.keys(checked.generated.dxf).filter((n) => n.includes(` - ${material} - `));
  console.log(`  ${material}: ${sheets.length} sheets`);
}
const line = (label, ms) => console.log(`${label.padEnd(34)} ${ms.toFixed(1).padStart(8)} ms`);
line("requests", askMs);
line("engine layouts (kerfwise-cli)", engineMs);
line("package, every DXF read back", packageMs);
line(`diagrams (${pictures.length} pictures)`, diagramsMs);
line("total", askMs + engineMs + packageMs + diagramsMs);
