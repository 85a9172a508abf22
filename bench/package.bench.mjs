// Times the page's cut-list work on a large job beside minimal loops for the same result, in
// Node and then in Chromium, in one run: the statistics (run after every keystroke) and the
// package. Then, in Node, the package as offered (every DXF read back) and the DXF for CAM
// form. Prints medians in milliseconds and the ratios; asserts nothing. Figures vary with the
// machine's load; the ratios of one run compare like with like.
//   node bench/package.bench.mjs [statistics rows] [package rows]
import { performance } from "node:perf_hooks";
import { setFlagsFromString } from "node:v8";
import { runInNewContext } from "node:vm";
import { freshDocument } from "../src/engine/job/defaults.js";
import { buildPackage, checkedPackage } from "../src/engine/package.js";
import { launchBrowser, repoRoot, startServer } from "../tests/browser/support.mjs";
import { generatedCutList } from "./generated-cut-list.mjs";
import { measurePageWork } from "./page-work.mjs";

const options = {
  statisticsRows: Number(process.argv[2] ?? 2000),
  packageRows: Number(process.argv[3] ?? 4000),
};

function print(where, { statistics, package: built, collected }) {
  if (!collected) console.log(`${where}: no gc exposed; timed blocks start on an uncollected heap`);
  const line = (label, figures, size) =>
    console.log(
      `${where.padEnd(8)} ${label.padEnd(10)} ${size.padEnd(24)} page ${figures.page.toFixed(2)} ms | ` +
        `minimal loop ${figures.minimal.toFixed(2)} ms | ratio ${figures.ratio.toFixed(2)}` +
        (figures.cpuRatio === undefined ? "" : ` (CPU time ${figures.cpuRatio.toFixed(2)})`),
    );
  line("statistics", statistics, `${statistics.rows} rows`);
  line("package", built, `${built.pieces} pieces`);
}

// The side-by-side measure empties the heap before each timed block; node runs it without
// --expose-gc, so the collector is exposed here (a fresh context's gc collects this one too).
if (typeof globalThis.gc !== "function") {
  setFlagsFromString("--expose-gc");
  globalThis.gc = runInNewContext("gc");
}

print("Node", measurePageWork(options));

// The same module in Chromium, served from the repository.
const server = await startServer(repoRoot);
const browser = await launchBrowser(["--js-flags=--expose-gc"]);
try {
  const page = await browser.newPage();
  await page.goto(new URL("/bench/page-work.mjs", server.url).href);
  const figures = await page.evaluate(async (wanted) => {
    const { measurePageWork: measure } = await import("/bench/page-work.mjs");
    return measure(wanted);
  }, options);
  print("Chromium", figures);
} finally {
  await browser.close();
  await server.close();
}

// The package as offered, and the DXF for CAM form, in Node.
const doc = freshDocument();
doc.rows = generatedCutList(options.packageRows);
const cam = { ...doc, settings: { ...doc.settings, dxfForCam: true } };
function time(name, runs, work) {
  work();
  const times = [];
  for (let i = 0; i < runs; i += 1) {
    const start = performance.now();
    work();
    times.push(performance.now() - start);
  }
  const median = times.sort((a, b) => a - b)[Math.floor(runs / 2)];
  console.log(`Node     ${name.padEnd(28)} ${median.toFixed(2)} ms (median of ${runs})`);
}
time("checkedPackage", 5, () => checkedPackage(doc));
time("buildPackage, DXF for CAM", 5, () => buildPackage(cam));
time("checkedPackage, DXF for CAM", 5, () => checkedPackage(cam));
const megabytes = (generated) =>
  (Object.values(generated.dxf).reduce((sum, text) => sum + text.length, 0) / 1e6).toFixed(1);
console.log(
  `DXF text: ${megabytes(buildPackage(doc))} MB, DXF for CAM ${megabytes(buildPackage(cam))} MB`,
);
