// Times the page's cut-list work on a large job beside minimal loops for the same result, in
// Node and then in Chromium, in one run: the statistics (run after every keystroke) and the
// package. Prints medians in milliseconds and the ratios; asserts nothing. Figures vary with
// the machine's load; the ratios of one run compare like with like.
//   node bench/package.bench.mjs [statistics rows] [package rows]
import { launchBrowser, repoRoot, startServer } from "../tests/browser/support.mjs";
import { measurePageWork } from "./page-work.mjs";

const options = {
  statisticsRows: Number(process.argv[2] ?? 2000),
  packageRows: Number(process.argv[3] ?? 4000),
};

function print(where, { statistics, package: built }) {
  const line = (label, figures, size) =>
    console.log(
      `${where.padEnd(8)} ${label.padEnd(10)} ${size.padEnd(24)} page ${figures.page.toFixed(2)} ms | ` +
        `minimal loop ${figures.minimal.toFixed(2)} ms | ratio ${figures.ratio.toFixed(2)}`,
    );
  line("statistics", statistics, `${statistics.rows} rows`);
  line("package", built, `${built.pieces} pieces`);
}

print("Node", measurePageWork(options));

// The same module in Chromium, served from the repository.
const server = await startServer(repoRoot);
const browser = await launchBrowser();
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
