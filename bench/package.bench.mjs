// Times the page's cut-list work on a large job: statistics (run after every keystroke) and
// package generation. Prints milliseconds per run; asserts nothing.
//   node bench/package.bench.mjs [rows]
import { performance } from "node:perf_hooks";
import { shopStatistics } from "../src/engine/cut-list.js";
import { freshDocument } from "../src/engine/job/defaults.js";
import { buildPackage } from "../src/engine/package.js";

const rowCount = Number(process.argv[2] ?? 2000);
const materials = ["White Melamine", "Maple Plywood", "Rift White Oak", "MDF"];
const doc = freshDocument();
doc.rows = Array.from({ length: rowCount }, (_, i) => ({
  part: `Part ${i}`,
  material: materials[i % materials.length],
  type: i % 3 === 0 ? "Door" : "Shelf",
  qty: String(1 + (i % 4)),
  width: String(10 + (i % 17) * 1.25),
  length: String(20 + (i % 23) * 2.5),
  front: "X",
  back: i % 2 ? "X" : "",
  left: "",
  right: i % 5 ? "" : "X",
  notes: i % 7 ? "" : "Grain vertical",
}));

function time(name, runs, work) {
  work();
  const start = performance.now();
  for (let i = 0; i < runs; i += 1) work();
  const each = (performance.now() - start) / runs;
  console.log(`${name}: ${each.toFixed(2)} ms per run (${rowCount} rows, ${runs} runs)`);
}

const pieces = shopStatistics(doc).pieces;
console.log(`pieces: ${pieces}`);
time("shopStatistics", 20, () => shopStatistics(doc));
time("buildPackage", 5, () => buildPackage(doc));
const size = Object.values(buildPackage(doc).dxf).reduce((sum, text) => sum + text.length, 0);
console.log(`DXF text: ${(size / 1e6).toFixed(1)} MB`);
