import { test } from "node:test";
import assert from "node:assert/strict";
import { addRepeated } from "../../src/engine/repeated-sum.js";

function oneByOne(total, addends, times) {
  let sum = total;
  for (let i = 0; i < times; i += 1) for (const addend of addends) sum += addend;
  return sum;
}

test("repeated additions give exactly the one-by-one total", () => {
  const tiny = 2 ** -52;
  const cases = [
    ["binary fractions", 0, [30, 30, 14.75, 14.75], 100003],
    ["decimal fractions round at each step", 0, [14.1, 0.3], 250001],
    ["crossing many binades from a small start", 1e-9, [17.14288248547487], 600000],
    ["exact ties to even that settle on one parity", 1, [1.5 * tiny], 100001],
    ["ties mixed with other addends", 3, [1.5 * tiny, 0.5 * tiny, 0.7], 99999],
    ["addends too small to move the total", 2 ** 60, [1, 3], 1000000],
    ["negative totals and addends", -5.5, [-0.1, 0.03], 300000],
    ["a total crossing zero", -1000, [0.37], 50000],
    ["no repetitions", 7.25, [1.1], 0],
    ["an infinite addend", 0, [Infinity], 10],
  ];
  for (const [name, total, addends, times] of cases) {
    assert.ok(Object.is(addRepeated(total, addends, times), oneByOne(total, addends, times)), name);
  }
});

test("a billion repetitions finish and stay exact where they can be checked", () => {
  // Whole numbers of eighths stay exact up to 2^53, so the one-by-one total is known.
  assert.equal(addRepeated(0, [30, 30, 14.75, 14.75], 1e9), 89.5e9);
  assert.ok(Number.isFinite(addRepeated(0, [14.1 * 30.3], 1e9)));
});
