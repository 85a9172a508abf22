// The job's units: inches (the default) or millimetres. Every length the job holds (cut-list
// sizes, sheet sizes, spacings, label heights) is in these units; this module says what each
// unit writes and converts a length from one to the other.
import { textOf } from "./values.js";

export const INCHES = "in";
export const MILLIMETRES = "mm";
export const MM_PER_INCH = 25.4;

// What a job in each unit says and writes. `scale` sizes the built-in lengths of the DXF
// layout (label insets, the gap between rows), which are set in inches.
const UNIT_SYSTEMS = Object.freeze({
  [INCHES]: Object.freeze({
    key: INCHES,
    label: "Inches",
    name: "inches",
    defaultsName: "Inch",
    scale: 1,
    // Banding: linear feet from inches.
    bandingDivisor: 12,
    bandingUnit: "LF",
    // Longer than this is taken for a typing slip (1,000,000 for 100); no sheet comes near it.
    longestSize: 1000,
    longestSizeText: "1,000 in",
    // DXF header: $INSUNITS inches, $MEASUREMENT imperial.
    insunits: 1,
    measurement: 0,
  }),
  [MILLIMETRES]: Object.freeze({
    key: MILLIMETRES,
    label: "Millimetres",
    name: "millimetres",
    defaultsName: "Metric",
    scale: MM_PER_INCH,
    bandingDivisor: 1000,
    bandingUnit: "m",
    longestSize: 25000,
    longestSizeText: "25,000 mm",
    insunits: 4,
    measurement: 1,
  }),
});

export const unitChoices = Object.freeze(
  [INCHES, MILLIMETRES].map((key) => ({ value: key, label: UNIT_SYSTEMS[key].label })),
);

// The units a settings record asks for: "mm", or inches for anything else (a document that
// never had the setting is in inches).
export function jobUnits(settings) {
  return textOf(settings?.units).trim().toLowerCase() === MILLIMETRES ? MILLIMETRES : INCHES;
}

export function unitSystem(settingsOrUnits) {
  const units = typeof settingsOrUnits === "string" ? settingsOrUnits : jobUnits(settingsOrUnits);
  return UNIT_SYSTEMS[units === MILLIMETRES ? MILLIMETRES : INCHES];
}

// Edge banding as the screens (one decimal) and the report (two) write it: "47.1 LF" from
// inches, "12.35 m" from millimetres.
export function bandingText(total, decimals, settingsOrUnits) {
  const system = unitSystem(settingsOrUnits);
  return `${(total / system.bandingDivisor).toFixed(decimals)} ${system.bandingUnit}`;
}

// The lengths among the settings, with their defaults in each unit. Switching units converts
// them; a job switched before it has rows takes the other unit's defaults instead.
export const lengthSettings = Object.freeze([
  Object.freeze({ key: "dxfSpacing", [INCHES]: 2, [MILLIMETRES]: 50 }),
  Object.freeze({ key: "dxfLabelMin", [INCHES]: 0.22, [MILLIMETRES]: 5.5 }),
  Object.freeze({ key: "dxfLabelMax", [INCHES]: 1.25, [MILLIMETRES]: 32 }),
  Object.freeze({ key: "layoutSpacing", [INCHES]: 0.25, [MILLIMETRES]: 6 }),
  Object.freeze({ key: "layoutMargin", [INCHES]: 0.5, [MILLIMETRES]: 12 }),
]);

// The default of a length setting in the given units (the inch default for keys not named).
export function lengthDefault(key, units) {
  const entry = lengthSettings.find((setting) => setting.key === key);
  return entry ? entry[units === MILLIMETRES ? MILLIMETRES : INCHES] : undefined;
}

// A full sheet of the default materials in each unit.
export const defaultSheets = Object.freeze({
  [INCHES]: Object.freeze({ width: 49, length: 97 }),
  [MILLIMETRES]: Object.freeze({ width: 1220, length: 2440 }),
});

export function sheetText(sheet) {
  return `${sheet.width} x ${sheet.length}`;
}

// A finite number as an exact decimal: `digits` times ten to the power -`scale`, from the
// shortest text that reads back as the number (0.1 is 1 and 1, not the binary value).
export function decimalOf(value) {
  const [mantissa, exponent = "0"] = String(Math.abs(value)).split("e");
  const [whole, fraction = ""] = mantissa.split(".");
  let digits = BigInt(whole + fraction);
  let scale = fraction.length - Number(exponent);
  if (scale < 0) {
    digits *= 10n ** BigInt(-scale);
    scale = 0;
  }
  return { digits: value < 0 ? -digits : digits, scale };
}

// The number nearest to an exact decimal, to the 15 significant digits a double holds for
// certain, so that a size converted there and back reads as it was typed (0.1, not
// 0.10000000000000002).
function decimalNumber(digits, scale) {
  return Number(Number(`${digits}e-${scale}`).toPrecision(15));
}

// A sixty-fourth of an inch: the step sizes are given in going from millimetres to inches.
const STEPS_PER_INCH = 64;

// Rounded half away from zero to a whole number of `steps` per unit.
function roundTo(value, stepsPerUnit) {
  const steps = Math.round(Math.abs(value) * stepsPerUnit) / stepsPerUnit;
  return value < 0 && steps !== 0 ? -steps : steps;
}

// A length converted by 25.4 exactly. To millimetres every decimal of inches has an exact
// decimal of millimetres (0.25 in is 6.35 mm). To inches the exact quotient is kept when it
// is a decimal (6.35 mm is 0.25 in), otherwise the nearest sixty-fourth; a size shorter than a
// sixty-fourth keeps its full precision rather than becoming 0. The same units give the value
// back unchanged.
export function convertLength(value, from, to) {
  if (from === to || !Number.isFinite(value) || value === 0) return value;
  const { digits, scale } = decimalOf(value);
  // 25.4 is 254 tenths, and 254 is 2 times 127.
  if (to === MILLIMETRES) return decimalNumber(digits * 254n, scale + 1);
  if (digits % 127n === 0n) return decimalNumber((digits / 127n) * 5n, scale);
  const inches = value / MM_PER_INCH;
  if (Math.abs(inches) < 1 / STEPS_PER_INCH) return inches;
  return roundTo(inches, STEPS_PER_INCH);
}
