// Value helpers shared by every page module: reading numbers and switches out of typed text,
// writing numbers for files, and making text safe for file names and markup.

const NUMBER_AT_START = /^[+-]?(?:\d+\.?\d*|\.\d+)(?:[eE][+-]?\d+)?/;
const WHOLE_NUMBER_AT_START = /^\s*([+-]?\d+)/;
const TRUTHY_WORDS = new Set(["x", "y", "yes", "1", "true", "checked"]);

// Any value as text: missing (undefined or null) is empty.
export function textOf(value) {
  return value === undefined || value === null ? "" : String(value);
}

// The longest leading decimal number of the text; 12 1/2 reads 12. No number gives 0.
export function toNumber(value) {
  const match = NUMBER_AT_START.exec(textOf(value).trimStart());
  if (!match) return 0;
  const number = Number(match[0]);
  return Number.isFinite(number) ? number : 0;
}

// The leading whole number of the text (optional sign, then digits; a decimal point and
// anything after it is ignored), or null when the text starts with no digits.
export function leadingWholeNumber(value) {
  const match = WHOLE_NUMBER_AT_START.exec(textOf(value));
  if (!match) return null;
  const number = Number(match[1]);
  return Number.isFinite(number) ? number : null;
}

// A whole number of 0 or more: no digits or a negative number gives 0.
export function wholeQuantity(value) {
  const number = leadingWholeNumber(value);
  return number === null || number < 0 ? 0 : number;
}

export function truthy(value) {
  // The two texts edge cells nearly always hold, answered without trimming.
  if (value === "") return false;
  if (value === "X") return true;
  return TRUTHY_WORDS.has(textOf(value).trim().toLowerCase());
}

// ".001" to ".999" without trailing zeros, by thousandths; "" for none.
const THOUSANDTHS = Array.from({ length: 1000 }, (_, thousandths) =>
  thousandths === 0 ? "" : `.${String(thousandths).padStart(3, "0")}`.replace(/0+$/, ""),
);

// A whole number when within 0.001 of one, otherwise at most three decimals. toFixed rounds
// the stored binary value, so an exact half (8.1875) goes away from zero.
export function fmt(n) {
  const number = typeof n === "number" ? n : n === "" ? 0 : Number(n);
  if (Number.isNaN(number)) return "NaN";
  const whole = Math.round(number);
  // 1.001 is stored a hair below 1.001; the slack of its last bit keeps it 0.001 away from 1,
  // so a written three-decimal value reads back to the same text.
  if (number === whole || Math.abs(number - whole) < 0.001 - Math.abs(number) * Number.EPSILON) {
    return String(whole === 0 ? 0 : whole);
  }
  // Every coordinate of a package passes here. Below a billion, the value times 1000 is off
  // by at most 2e-4, so unless it lies near a half its nearest whole number is certain and is
  // what toFixed(3) rounds to; near a half, toFixed decides on the exact stored value.
  const magnitude = Math.abs(number);
  if (magnitude < 1e9) {
    const thousandths = magnitude * 1000;
    const below = Math.floor(thousandths);
    const rest = thousandths - below;
    if (Math.abs(rest - 0.5) > 0.001) {
      const rounded = rest > 0.5 ? below + 1 : below;
      const text = `${Math.floor(rounded / 1000)}${THOUSANDTHS[rounded % 1000]}`;
      return number < 0 && text !== "0" ? `-${text}` : text;
    }
  }
  const fixed = number.toFixed(3);
  let end = fixed.length;
  while (fixed.charCodeAt(end - 1) === 48) end -= 1;
  if (fixed.charCodeAt(end - 1) === 46) end -= 1;
  const text = fixed.slice(0, end);
  return text === "-0" ? "0" : text;
}

// A piece's width or length as labels print it: as typed when it was typed as a fraction
// (the piece then carries that text), else as fmt writes it.
export function pieceSizeText(piece, key) {
  const fraction = key === "width" ? piece.widthFraction : piece.lengthFraction;
  return fraction === undefined ? fmt(piece[key]) : fraction;
}

export function fileSafe(value) {
  const text = textOf(value);
  if (text === "") return "Untitled";
  const safe = text.replace(/[^A-Za-z0-9_. -]/gu, "_").trim();
  return safe === "" ? "Untitled" : safe;
}

export function safeText(value) {
  return textOf(value).replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;");
}

// An empty or missing value is replaced by the fallback text.
export function orDefault(value, fallback) {
  const text = textOf(value);
  return text === "" ? fallback : text;
}
