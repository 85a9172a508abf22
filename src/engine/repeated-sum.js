// Adding the same few numbers to a running total many times over, with exactly the result of
// doing every addition one after another (same order, same rounding at each step), but in
// time that does not grow with the count. A cut-list row with a quantity of a million adds its
// banding inches a million times; the figure must match the piece-by-piece sum bit for bit.
//
// Why it works: while the total and every partial sum stay inside one binade (the numbers
// between two neighbouring powers of two, where the spacing of doubles is one fixed unit u),
// each addition rounds to a whole number of units, and the number of units added depends only
// on the addend and, for an exact tie, on whether the total is an odd or even number of units.
// Within a binade the parity repeats with a period of at most two passes, so two observed
// passes that end on the parity they started from can be repeated as long as every partial sum they would reach stays in the binade.

const HIGHEST_UNITS = 2 ** 53 - 1;
const LOWEST_UNITS = 2 ** 52 + 1;

function pass(total, addends) {
  let sum = total;
  for (const addend of addends) sum += addend;
  return sum;
}

// The spacing of doubles around a normal, finite, non-zero value, or 0 when there is none.
function unitAround(value) {
  const magnitude = Math.abs(value);
  if (!(magnitude >= 2 ** -1022) || !Number.isFinite(magnitude)) return 0;
  let exponent = Math.floor(Math.log2(magnitude));
  while (2 ** exponent > magnitude) exponent -= 1;
  while (2 ** (exponent + 1) <= magnitude) exponent += 1;
  return 2 ** (exponent - 52);
}

// Runs two passes from `total` and tells how many more pairs of passes repeat them exactly.
function observePair(total, addends, pairsLeft) {
  const unit = unitAround(total);
  const sign = total < 0 ? -1 : 1;
  const units = (value) => (sign * value) / unit;
  let lowest = Infinity;
  let highest = -Infinity;
  let sum = total;
  for (let round = 0; round < 2; round += 1) {
    for (const addend of addends) {
      sum += addend;
      const at = unit === 0 ? NaN : units(sum);
      lowest = Math.min(lowest, at);
      highest = Math.max(highest, at);
    }
  }
  const start = unit === 0 ? NaN : units(total);
  const inside = lowest >= LOWEST_UNITS && highest <= HIGHEST_UNITS && start >= LOWEST_UNITS;
  if (!inside || !Number.isInteger(lowest) || !Number.isInteger(highest)) {
    return { total: sum, pairs: 0 };
  }
  const step = units(sum) - start;
  // An odd step means the pair ended on the other parity than it started: not yet periodic.
  if (step % 2 !== 0) return { total: sum, pairs: 0 };
  let pairs = pairsLeft;
  // One pair fewer than the bound allows keeps clear of rounding in the division itself.
  if (step > 0) pairs = Math.min(pairs, Math.floor((HIGHEST_UNITS - highest) / step) - 1);
  if (step < 0) pairs = Math.min(pairs, Math.floor((lowest - LOWEST_UNITS) / -step) - 1);
  pairs = Math.max(0, pairs);
  const jumped = sign * (units(sum) + pairs * step) * unit;
  return { total: jumped, pairs };
}

// The total after `times` passes of `total += addend` over `addends`, in order.
export function addRepeated(total, addends, times) {
  let sum = total;
  let left = times;
  if (addends.length === 0) return sum;
  while (left > 0) {
    if (left < 8) {
      sum = pass(sum, addends);
      left -= 1;
      continue;
    }
    const before = sum;
    sum = pass(sum, addends);
    left -= 1;
    // A pass that changes nothing changes nothing ever after (and NaN stays NaN).
    if (Object.is(sum, before) || Number.isNaN(sum)) return sum;
    const observed = observePair(sum, addends, Math.floor((left - 2) / 2));
    sum = observed.total;
    left -= 2 + 2 * observed.pairs;
  }
  return sum;
}
