// How long finding a sheet's leftovers takes as its pieces grow in number: sheets of 10 to 400
// pieces of mixed sizes in a grid, the smallest offcut 3 x 6. Prints the figures; asserts
// nothing.
//   node bench/offcut-leftovers.bench.mjs
import { sheetLeftovers } from "../src/engine/stock/offcut-leftovers.js";

function sheetOf(count) {
  const side = Math.ceil(Math.sqrt(count));
  const width = 46 / side - 0.3;
  const length = 94 / side - 0.3;
  const placed = Array.from({ length: count }, (_, i) => ({
    // Mixed sizes, so the free space is ragged as it is between real parts.
    piece: {
      width: width * (0.6 + (0.4 * ((i * 7) % 5)) / 5),
      length: length * (0.5 + (0.5 * ((i * 3) % 4)) / 4),
    },
    x: 1 + (i % side) * (length + 0.3),
    y: 1 + Math.floor(i / side) * (width + 0.3),
  }));
  return { width: 48, length: 96, trim: 0.5, placed };
}

const ROUNDS = 20;
for (const count of [10, 50, 100, 200, 400]) {
  const sheet = sheetOf(count);
  let found = 0;
  const started = performance.now();
  for (let round = 0; round < ROUNDS; round += 1) {
    found = sheetLeftovers(sheet, { width: 3, length: 6 }, 0.25).length;
  }
  const each = (performance.now() - started) / ROUNDS;
  console.log(
    `${String(count).padStart(4)} pieces: ${each.toFixed(2)} ms a sheet, ${found} leftovers`,
  );
}
