// How the cut list reads the sizes and quantities typed into it, and whether a cell's text is
// read whole: a width of 23 1/2 reads as 23 unless fractions are on, abc reads as 0 and drops
// its row. The grid marks a cell whose text is not read whole and says how it is read.
import { fmt, leadingWholeNumber, textOf, toNumber, truthy } from "./values.js";

const WHOLE_DECIMAL = /^[+-]?(?:\d+\.?\d*|\.\d+)(?:[eE][+-]?\d+)?$/;
const WHOLE_COUNT = /^\+?\d+$/;
// 23 1/2, 23-1/2 and 1/2, with an optional sign in front.
const FRACTION = /^([+-]?)(?:(\d+)(?:\s+|-))?(\d+)\/(\d+)$/;

// The General settings switch that turns fractions on, and the hint that names it.
export const FRACTION_SWITCH_LABEL = "Fractions in sizes";
export const FRACTION_SETTING_HINT = `Turn on ${FRACTION_SWITCH_LABEL} on the General tab of Settings to read 23 1/2 as 23.5.`;

// Whether sizes are read with fractions, from the document's settings.
export function fractionsOn(settings) {
  return truthy(settings?.fractionInput);
}

function fractionValue(text) {
  const match = FRACTION.exec(text);
  if (!match) return null;
  const [, sign, whole, numerator, denominator] = match;
  if (Number(denominator) === 0) return null;
  const magnitude = Number(whole ?? 0) + Number(numerator) / Number(denominator);
  return sign === "-" ? -magnitude : magnitude;
}

// A width or length as the cut list reads it: the leading decimal number (toNumber), or with
// fractions on, a whole number and a fraction.
export function readSize(value, fractions = false) {
  if (fractions) {
    const fraction = fractionValue(textOf(value).trim());
    if (fraction !== null) return fraction;
  }
  return toNumber(value);
}

// The quantity of a row: its leading whole number; none, zero or negative gives 1.
export function readQuantity(value) {
  const number = leadingWholeNumber(value);
  return number === null || number <= 0 ? 1 : number;
}

function readingNote(value, text, fractions) {
  const read = value === 0 ? "Read as 0: this row makes no pieces." : `Read as ${fmt(value)}.`;
  if (!fractions && fractionValue(text) !== null) return `${read} ${FRACTION_SETTING_HINT}`;
  return read;
}

// How one cell's text is read: { value, whole, note }. `kind` is "size" or "quantity". Empty
// text is whole (an empty quantity is 1 and an empty size leaves the row without pieces,
// as a blank row); `note` says how a text that is not read whole is taken.
export function numberReading(value, { kind = "size", fractions = false } = {}) {
  const text = textOf(value).trim();
  if (kind === "quantity") {
    const quantity = readQuantity(text);
    const whole = text === "" || (WHOLE_COUNT.test(text) && Number(text) === quantity);
    return { value: quantity, whole, note: whole ? "" : `Read as ${quantity}.` };
  }
  const size = readSize(text, fractions);
  if (text === "") return { value: size, whole: true, note: "" };
  const whole =
    (fractions && fractionValue(text) !== null) ||
    (WHOLE_DECIMAL.test(text) && Number.isFinite(Number(text)));
  return { value: size, whole, note: whole ? "" : readingNote(size, text, fractions) };
}

// The cells the cut list reads as numbers, and how it reads each.
export const numberColumns = Object.freeze({ qty: "quantity", width: "size", length: "size" });

// The readings of a row's number cells that are not read whole: [{ key, value, note }].
export function misreadCells(row, settings) {
  const fractions = fractionsOn(settings);
  const misread = [];
  for (const [key, kind] of Object.entries(numberColumns)) {
    const reading = numberReading(row?.[key], { kind, fractions });
    if (!reading.whole) misread.push({ key, value: reading.value, note: reading.note });
  }
  return misread;
}
