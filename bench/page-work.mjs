// The page's cut-list work beside the least a program could do for the same result, timed in
// alternating rounds so both see the same load: the shop statistics against a loop that sums
// pieces, area and banding per unit, and the package against a loop that expands the rows and
// writes four LINEs and four TEXTs per piece. Runs under Node and in the browser alike.
import { shopStatistics } from "../src/engine/cut-list.js";
import { freshDocument } from "../src/engine/job/defaults.js";
import { buildPackage } from "../src/engine/package.js";
import { generatedCutList } from "./generated-cut-list.mjs";

export function minimalStatistics(rows) {
  let pieces = 0;
  let area = 0;
  let banding = 0;
  for (const row of rows) {
    const quantity = Number(row.qty) || 1;
    const width = Number(row.width);
    const length = Number(row.length);
    for (let i = 0; i < quantity; i += 1) {
      pieces += 1;
      area += width * length;
      if (row.front === "X") banding += length;
      if (row.back === "X") banding += length;
      if (row.left === "X") banding += width;
      if (row.right === "X") banding += width;
    }
  }
  return { pieces, area, banding };
}

const lineText = (x1, y1, x2, y2) =>
  `0\nLINE\n8\nCUT\n10\n${x1}\n20\n${y1}\n30\n0\n11\n${x2}\n21\n${y2}\n31\n0`;
const textText = (text, x, y, height) =>
  `0\nTEXT\n8\nTEXT\n10\n${x}\n20\n${y}\n30\n0\n40\n${height}\n1\n${text}`;

export function minimalPackageWriter(rows) {
  const parts = ["0\nSECTION\n2\nENTITIES"];
  let x = 0;
  let y = 0;
  let inRow = 0;
  let rowHeight = 0;
  for (const row of rows) {
    const quantity = Number(row.qty) || 1;
    const width = Number(row.width);
    const length = Number(row.length);
    for (let i = 0; i < quantity; i += 1) {
      if (inRow === 14) {
        x = 0;
        y += rowHeight + 5;
        inRow = 0;
        rowHeight = 0;
      }
      parts.push(
        lineText(x, y, x + length, y),
        lineText(x + length, y, x + length, y + width),
        lineText(x + length, y + width, x, y + width),
        lineText(x, y + width, x, y),
        textText(row.part, x + 0.5, y + width - 1, 0.5),
        textText(`${width} x ${length}`, x + 0.5, y + width - 2, 0.5),
        textText(row.material, x + 0.5, y + width - 3, 0.5),
        textText(row.notes, x + 0.5, y + width - 4, 0.5),
      );
      x += length + 2;
      rowHeight = Math.max(rowHeight, width);
      inRow += 1;
    }
  }
  parts.push("0\nENDSEC\n0\nEOF");
  return parts.join("\n") + "\n";
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

// Median milliseconds of `work` and of `minimal` over `rounds` alternating rounds, each round
// the mean of a block of `repeats` calls of `work` and a block of as many calls of `minimal`
// as take about as long, so a loaded machine interrupts both alike. Under Node also the
// medians of the process's CPU time, which a loaded machine disturbs less than the clock.
function sideBySide(work, minimal, rounds, repeats) {
  const cpuClock = globalThis.process?.cpuUsage;
  // Neither contestant may pay for the other's garbage: without this, each page block opened
  // with a collection copying the strings the minimal writer's block had just left behind.
  // So each block starts with the young generation collected, where the engine lets us
  // (Node and Chromium started with --expose-gc; a full collection would shrink the heap and
  // slow the calls after it), and one untimed call, so the timed calls meet only their own
  // garbage, as in a run of that contestant alone.
  const collect =
    typeof globalThis.gc === "function" ? () => globalThis.gc({ type: "minor" }) : () => {};
  const times = { work: [], minimal: [], workCpu: [], minimalCpu: [] };
  const timeOf = (fn, calls, wall, cpu) => {
    collect();
    fn();
    const start = performance.now();
    const startCpu = cpuClock?.();
    for (let i = 0; i < calls; i += 1) fn();
    const each = (performance.now() - start) / calls;
    wall?.push(each);
    if (cpuClock && cpu) {
      const used = cpuClock(startCpu);
      cpu.push((used.user + used.system) / 1000 / calls);
    }
    return each;
  };
  const workOnce = timeOf(work, 3);
  const minimalOnce = timeOf(minimal, 3);
  // The browser's clock is coarse: a minimal loop too quick to register counts as 10 µs.
  const minimalRepeats = Math.max(
    repeats,
    Math.round((repeats * workOnce) / Math.max(minimalOnce, 0.01)),
  );
  for (let round = 0; round < rounds; round += 1) {
    timeOf(work, repeats, times.work, times.workCpu);
    timeOf(minimal, minimalRepeats, times.minimal, times.minimalCpu);
  }
  const page = median(times.work);
  const least = median(times.minimal);
  const figures = { page, minimal: least, ratio: page / least };
  if (cpuClock) figures.cpuRatio = median(times.workCpu) / median(times.minimalCpu);
  return figures;
}

// { statistics, package } for `statisticsRows` rows and a package of `packageRows` rows.
export function measurePageWork({ statisticsRows = 2000, packageRows = 4000, rounds = 15 } = {}) {
  const statisticsDoc = freshDocument();
  statisticsDoc.rows = generatedCutList(statisticsRows);
  const packageDoc = freshDocument();
  packageDoc.rows = generatedCutList(packageRows);
  const statistics = sideBySide(
    () => shopStatistics(statisticsDoc),
    () => minimalStatistics(statisticsDoc.rows),
    rounds,
    20,
  );
  const built = sideBySide(
    () => buildPackage(packageDoc),
    () => minimalPackageWriter(packageDoc.rows),
    rounds,
    3,
  );
  return {
    statistics: {
      rows: statisticsRows,
      pieces: shopStatistics(statisticsDoc).pieces,
      ...statistics,
    },
    package: { rows: packageRows, pieces: shopStatistics(packageDoc).pieces, ...built },
    collected: typeof globalThis.gc === "function",
  };
}
