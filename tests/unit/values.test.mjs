import { test } from "node:test";
import assert from "node:assert/strict";
import {
  fileSafe,
  fmt,
  safeText,
  toNumber,
  truthy,
  wholeQuantity,
} from "../../src/engine/values.js";

test("toNumber reads the leading decimal number of the text", () => {
  const cases = [
    ["12 1/2", 12],
    ["14 3/4", 14],
    ["3/4", 3],
    ["  22.5in", 22.5],
    ["-4.5", -4.5],
    ["+7", 7],
    [".5", 0.5],
    ["5.", 5],
    ["1e2x", 100],
    ["2.5e-1", 0.25],
    ["1e", 1],
    ["abc", 0],
    ["", 0],
    [null, 0],
    [undefined, 0],
    ["Infinity", 0],
    ["1e400", 0],
    [49, 49],
    ["\u00a0 8", 8],
  ];
  for (const [value, expected] of cases) assert.equal(toNumber(value), expected, String(value));
});

test("truthy accepts the marking words only", () => {
  for (const value of ["x", "X", " y ", "Yes", "1", "TRUE", "checked", 1, true]) {
    assert.equal(truthy(value), true, String(value));
  }
  for (const value of ["", "no", "0", "n", "false", "xx", null, undefined, 0]) {
    assert.equal(truthy(value), false, String(value));
  }
});

test("fmt writes whole numbers near integers and at most three decimals otherwise", () => {
  const cases = [
    [2.5, "2.5"],
    [14.75, "14.75"],
    [0.125, "0.125"],
    [8.1875, "8.188"],
    [4.0625, "4.063"],
    [-8.1875, "-8.188"],
    [3.0004, "3"],
    [2.9995, "3"],
    [2.998, "2.998"],
    [2.9991, "3"],
    [-0.0004, "0"],
    [30, "30"],
    ["", "0"],
    ["12.5", "12.5"],
    ["abc", "NaN"],
    [1.2, "1.2"],
    [0.7636363636, "0.764"],
    [0.1 + 0.2, "0.3"],
    [-12.345, "-12.345"],
    [0.0015, "0.002"],
    [1234567.891, "1234567.891"],
    // Its shortest text (…624.2) has one decimal, but the value itself ends in .25.
    [2 ** 50 + 0.25, "1125899906842624.25"],
  ];
  for (const [value, expected] of cases) assert.equal(fmt(value), expected, String(value));
});

test("fileSafe keeps letters, digits, underscore, dot, space and hyphen", () => {
  const cases = [
    ["Sample Cabinet Shop", "Sample Cabinet Shop"],
    ["Oak/Maple", "Oak_Maple"],
    ['a:b*c?"d<e>f|g', "a_b_c__d_e_f_g"],
    ["  padded  ", "padded"],
    ["Ünïcode", "_n_code"],
    ["🙂 face", "_ face"],
    ["", "Untitled"],
    [null, "Untitled"],
    [undefined, "Untitled"],
    ["   ", "Untitled"],
  ];
  for (const [value, expected] of cases) assert.equal(fileSafe(value), expected, String(value));
});

test("safeText escapes markup characters", () => {
  assert.equal(safeText('<b>Tom & "Jerry"</b>'), '&lt;b&gt;Tom &amp; "Jerry"&lt;/b&gt;');
  assert.equal(safeText(null), "");
  assert.equal(safeText(12), "12");
});

test("wholeQuantity reads the leading whole number, 0 for none or negative", () => {
  const cases = [
    ["12", 12],
    ["2.7", 2],
    ["12 pcs", 12],
    [" 5", 5],
    ["-4", 0],
    ["abc", 0],
    ["", 0],
    [6, 6],
  ];
  for (const [value, expected] of cases)
    assert.equal(wholeQuantity(value), expected, String(value));
});
