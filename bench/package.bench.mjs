// Times the page's cut-list work on a large job: statistics (run after every keystroke) and
// package generation. Prints milliseconds per run; asserts nothing.
//   node bench/package.bench.mjs [rows]
import { performance } from "node:perf_hooks";
import { shopStatistics } from "../src/engine/cut-list.js";
import { freshDocument } from "../src/engine/job/defaults.js";
import { buildPackage, checkedPackage } from "../src/engine/package.js";
import { generatedCutList } from "./generated-cut-list.mjs";

const rowCount = Number(process.argv[2] ?? 2000);
const doc = freshDocument();
doc.rows = generatedCutList(rowCount);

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
// The package as offered (every DXF read back), then the same for the DXF for CAM form.
time("checkedPackage", 5, () => checkedPackage(doc));
const cam = { ...doc, settings: { ...doc.settings, dxfForCam: true } };
time("buildPackage, DXF for CAM", 5, () => buildPackage(cam));
time("checkedPackage, DXF for CAM", 5, () => checkedPackage(cam));
const camSize = Object.values(buildPackage(cam).dxf).reduce((sum, text) => sum + text.length, 0);
console.log(`DXF text, DXF for CAM: ${(camSize / 1e6).toFixed(1)} MB`);
