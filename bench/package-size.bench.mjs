// The cost of building a package by its number of pieces, to choose the piece limit: time,
// heap growth and the characters of text it makes (which the job document then carries).
// Prints one line per size; asserts nothing.
//   node --expose-gc bench/package-size.bench.mjs [pieces...]
import { performance } from "node:perf_hooks";
import { freshDocument } from "../src/engine/job/defaults.js";
import { loadSampleJob } from "../src/engine/job/sample-job.js";
import { buildPackage } from "../src/engine/package.js";

const sizes = process.argv.slice(2).map(Number);
const wanted = sizes.length > 0 ? sizes : [10000, 25000, 50000, 100000, 200000];

function jobOf(pieces) {
  const doc = freshDocument();
  loadSampleJob(doc);
  // The sample's four rows make 15 pieces; the first row takes up the rest.
  doc.rows[0].qty = String(pieces - 11);
  return doc;
}

function heapUsed() {
  globalThis.gc?.();
  return process.memoryUsage().heapUsed;
}

for (const pieces of wanted) {
  const doc = jobOf(pieces);
  const before = heapUsed();
  const start = performance.now();
  const generated = buildPackage(doc);
  const millis = performance.now() - start;
  const peak = process.memoryUsage().heapUsed - before;
  const chars = JSON.stringify(generated ?? {}).length;
  console.log(
    `${pieces} pieces: build ${millis.toFixed(0)} ms, heap +${(peak / 1e6).toFixed(0)} MB, ` +
      `package ${(chars / 1e6).toFixed(1)} M characters`,
  );
}
