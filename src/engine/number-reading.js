// How the cut list reads the sizes and quantities typed into it, and whether a cell's text is
// read whole: a width of 23 1/2 reads as 23.5 (23 when fractions are turned off), 33 1/4" and
// 23.5 in take their inch mark, abc reads as 0 and drops its row. The grid marks a cell whose
// text is not read whole and says how it is read.
import { INCHES, MILLIMETRES, jobUnits } from "./units.js";
import { fmt, leadingWholeNumber, textOf, toNumber, truthy } from "./values.js";

const WHOLE_DECIMAL = /^[+-]?(?:\d+\.?\d*|\.\d+)(?:[eE][+-]?\d+)?$/;
const WHOLE_COUNT = /^\+?\d+$/;
// 23 1/2, 23-1/2 and 1/2, with an optional sign in front.
const FRACTION = /^([+-]?)(?:(\d+)(?:\s+|-))?(\d+)\/(\d+)$/;
// An inch mark or unit after a size: ", the typographic marks, in, in., inch, inches.
const INCH_MARK = /\s*(?:["\u201d\u2033]|(?:in\.?|inch|inches))$/i;
// A millimetre mark after a size: mm, mm., millimetre(s), millimeter(s).
const MM_MARK = /\s*(?:mm\.?|millimet(?:re|er)s?)$/i;

// The General settings switch that turns fractions on, and the hint that names it.
export const FRACTION_SWITCH_LABEL = "Fractions in sizes";
export const FRACTION_SETTING_HINT = `Turn on ${FRACTION_SWITCH_LABEL} on the General tab of Settings to read 23 1/2 as 23.5.`;

// Whether sizes are read with fractions, from the document's settings. A document that never
// had the setting reads them: 23 1/2 is a size, not 23. Millimetres take no fractions.
export function fractionsOn(settings) {
  if (jobUnits(settings) === MILLIMETRES) return false;
  const value = settings?.fractionInput;
  return value === undefined ? true : truthy(value);
}

// How sizes are read, from the document's settings: true for inches with fractions, false for
// inches without, MILLIMETRES ("mm") for millimetres (no fractions, a mm mark instead of an
// inch mark). Every reading below takes this value as its `fractions`.
export function sizeReading(settings) {
  return jobUnits(settings) === MILLIMETRES ? MILLIMETRES : fractionsOn(settings);
}

// The text without a trailing unit mark of the reading's units, or null when it has none.
function withoutUnitMark(text, reading) {
  const match = (reading === MILLIMETRES ? MM_MARK : INCH_MARK).exec(text);
  if (!match || match.index === 0) return null;
  return text.slice(0, match.index);
}

function wholeDecimal(text) {
  return WHOLE_DECIMAL.test(text) && Number.isFinite(Number(text)) ? Number(text) : null;
}

// The size of a text that is one number, with fractions when asked, and a unit mark after it
// when it has one; null for any other text. The leading number of a decimal with a unit mark
// is the one toNumber reads, so accepting the mark changes no size read with fractions off.
function exactSize(text, reading) {
  const fractions = reading === true;
  const decimal = wholeDecimal(text);
  if (decimal !== null) return { value: decimal, fraction: false };
  const fraction = fractions ? fractionValue(text) : null;
  if (fraction !== null) return { value: fraction, fraction: true };
  const bare = withoutUnitMark(text, reading);
  if (bare === null) return null;
  const markedDecimal = wholeDecimal(bare);
  if (markedDecimal !== null) return { value: markedDecimal, fraction: false };
  const markedFraction = fractions ? fractionValue(bare) : null;
  return markedFraction === null ? null : { value: markedFraction, fraction: true };
}

function fractionValue(text) {
  const match = FRACTION.exec(text);
  if (!match) return null;
  const [, sign, whole, numerator, denominator] = match;
  if (Number(denominator) === 0) return null;
  const magnitude = Number(whole ?? 0) + Number(numerator) / Number(denominator);
  return sign === "-" ? -magnitude : magnitude;
}

// The number of a cell that holds only digits (and, when `point` allows, at most one decimal
// point): the shape nearly every cell has, read without a pattern. NaN for any other text,
// which then takes the full reading.
function plainNumber(text, point) {
  let digits = 0;
  let points = 0;
  for (let i = 0; i < text.length; i += 1) {
    const code = text.charCodeAt(i);
    if (code >= 48 && code <= 57) digits += 1;
    else if (code === 46 && point && points === 0) points += 1;
    else return NaN;
  }
  return digits > 0 ? Number(text) : NaN;
}

// A width or length as the cut list reads it: the leading decimal number (toNumber), or with
// fractions on, a whole number and a fraction, either with an inch mark after it.
export function readSize(value, fractions = false) {
  const plain = typeof value === "string" ? plainNumber(value, true) : NaN;
  if (Number.isFinite(plain)) return plain;
  if (fractions === true) {
    const exact = exactSize(textOf(value).trim(), true);
    if (exact !== null) return exact.value;
  }
  return toNumber(value);
}

// The size as labels print it when it was typed as a fraction and fractions are on: whole
// inches and sixty-fourths in lowest terms (33 3/16, 1/2, -5 1/4). null when the text is no
// fraction or the size is no whole number of sixty-fourths; it then prints as a decimal.
export function typedFractionText(value, fractions) {
  if (
    fractions !== true ||
    typeof value !== "string" ||
    Number.isFinite(plainNumber(value, true))
  ) {
    return null;
  }
  const exact = exactSize(value.trim(), true);
  if (exact === null || !exact.fraction) return null;
  return sixtyFourthsText(exact.value);
}

// A size that is a whole number of sixty-fourths as whole inches and a fraction in lowest
// terms (33 3/16, 1/2, -5 1/4, 12); null for any other size.
export function sixtyFourthsText(value) {
  const sixtyFourths = Math.round(Math.abs(value) * 64);
  if (Math.abs(Math.abs(value) * 64 - sixtyFourths) > 1e-9) return null;
  const whole = Math.floor(sixtyFourths / 64);
  let numerator = sixtyFourths % 64;
  let denominator = 64;
  while (numerator > 0 && numerator % 2 === 0) {
    numerator /= 2;
    denominator /= 2;
  }
  const part = numerator === 0 ? "" : `${numerator}/${denominator}`;
  const text = whole === 0 && part !== "" ? part : part === "" ? `${whole}` : `${whole} ${part}`;
  return value < 0 && sixtyFourths > 0 ? `-${text}` : text;
}

// The quantity of a row: its leading whole number; none, zero or negative gives 1.
export function readQuantity(value) {
  const plain = typeof value === "string" ? plainNumber(value, false) : NaN;
  if (Number.isFinite(plain)) return plain > 0 ? plain : 1;
  const number = leadingWholeNumber(value);
  return number === null || number <= 0 ? 1 : number;
}

// Whether a size text would be read whole if fractions were on while they are off (in inches:
// millimetres take none).
export function readsWithFractions(text, fractions) {
  return fractions === false && exactSize(textOf(text).trim(), true)?.fraction === true;
}

function readingNote(value, text, fractions) {
  const read = value === 0 ? "Read as 0: this row makes no pieces." : `Read as ${fmt(value)}.`;
  if (readsWithFractions(text, fractions)) return `${read} ${FRACTION_SETTING_HINT}`;
  return read;
}

// Whether a cell's trimmed text is read whole: an empty text is.
function readWhole(text, kind, fractions) {
  if (text === "") return true;
  const plain = plainNumber(text, kind === "size");
  if (Number.isFinite(plain)) return kind === "size" || plain > 0;
  if (kind === "quantity") return WHOLE_COUNT.test(text) && Number(text) === readQuantity(text);
  return exactSize(text, fractions) !== null;
}

// How one cell's text is read: { value, whole, note }. `kind` is "size" or "quantity". Empty
// text is whole (an empty quantity is 1 and an empty size leaves the row without pieces,
// as a blank row); `note` says how a text that is not read whole is taken.
export function numberReading(value, { kind = "size", fractions = false } = {}) {
  const text = textOf(value).trim();
  const whole = readWhole(text, kind, fractions);
  if (kind === "quantity") {
    const quantity = readQuantity(text);
    return { value: quantity, whole, note: whole ? "" : `Read as ${quantity}.` };
  }
  const size = readSize(text, fractions);
  return { value: size, whole, note: whole ? "" : readingNote(size, text, fractions) };
}

// The cells the cut list reads as numbers, and how it reads each.
export const numberColumns = Object.freeze({ qty: "quantity", width: "size", length: "size" });
const numberColumnList = Object.entries(numberColumns);

// Whether every number cell of a row is read whole; `fractions` as sizeReading gives it.
export function rowReadWhole(row, fractions) {
  for (const [key, kind] of numberColumnList) {
    if (!readWhole(textOf(row?.[key]).trim(), kind, fractions)) return false;
  }
  return true;
}

// A row's quantity, width and length as the cut list reads them, and whether all three are
// read whole, written into `into` (one record reused row after row). Cells of the common
// shape are read once.
export function readRowNumbers(row, fractions, into) {
  const qty = textOf(row?.qty);
  const width = textOf(row?.width);
  const length = textOf(row?.length);
  const plainQty = plainNumber(qty, false);
  const plainWidth = plainNumber(width, true);
  const plainLength = plainNumber(length, true);
  const plain = Number.isFinite(plainQty) && plainQty > 0;
  into.quantity = plain ? plainQty : readQuantity(qty);
  into.width = Number.isFinite(plainWidth) ? plainWidth : readSize(width, fractions);
  into.length = Number.isFinite(plainLength) ? plainLength : readSize(length, fractions);
  into.whole =
    (plain && Number.isFinite(plainWidth) && Number.isFinite(plainLength)) ||
    rowReadWhole(row, fractions);
  return into;
}

// A size typed in the other unit than the reading's: "600mm" read in inches, 24" or 23 1/2 in
// read in millimetres. { units, value } with the units the text names and the size it gives
// in them, or null when the text carries no mark of the other unit or does not read whole in it.
export function otherUnitSize(value, reading) {
  const text = textOf(value).trim();
  const units = reading === MILLIMETRES ? INCHES : MILLIMETRES;
  const otherReading = units === MILLIMETRES ? MILLIMETRES : true;
  if (withoutUnitMark(text, otherReading) === null) return null;
  const exact = exactSize(text, otherReading);
  return exact === null ? null : { units, value: exact.value };
}

// The readings of a row's number cells that are not read whole: [{ key, value, note }].
export function misreadCells(row, settings) {
  const fractions = sizeReading(settings);
  const misread = [];
  for (const [key, kind] of Object.entries(numberColumns)) {
    const reading = numberReading(row?.[key], { kind, fractions });
    if (!reading.whole) misread.push({ key, value: reading.value, note: reading.note });
  }
  return misread;
}
