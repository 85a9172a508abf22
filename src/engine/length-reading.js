// The lengths a job holds outside its rows: the spacings, trim and label sizes among the
// settings, and the sheet sizes of materials and the job. Each is read as the grid reads a
// width (23 1/2, 1/2", 12 mm), so the package, the layouts and the fields that show how a
// value is read agree; a decimal reads as it always did.
import {
  FRACTION_SETTING_HINT,
  numberReading,
  readSize,
  readsWithFractions,
  sizeReading,
} from "./number-reading.js";
import { jobUnits, lengthDefault, unitSystem } from "./units.js";
import { textOf } from "./values.js";

// A length as the job reads it: a number as it is (0 for one that is not finite), a text as
// the grid reads a size; text it cannot read gives its leading number, or 0.
export function readLength(value, settings) {
  if (typeof value === "number") return Number.isFinite(value) ? value : 0;
  return readSize(value, sizeReading(settings));
}

// What each length setting does with a value that reads as 0 or is blank, and the smallest it
// takes (in inches, scaled for millimetres), with the words that say so.
const SETTING_RULES = Object.freeze({
  dxfSpacing: { zero: "default" },
  dxfLabelMin: { zero: "default", floor: 0.1, floorName: "the least it can be" },
  dxfLabelMax: { zero: "default", floor: 0.35, floorName: "the least it can be" },
  layoutSpacing: { blank: "default" },
  layoutMargin: { blank: "default" },
});

function isBlank(value) {
  return textOf(value).trim() === "";
}

// The value a length setting takes in the package: read as above, the default of the job's
// units where the setting asks for it, then held at its smallest.
export function lengthSetting(settings = {}, key) {
  const rule = SETTING_RULES[key];
  const value = settings?.[key];
  const fallback = lengthDefault(key, jobUnits(settings));
  if (rule.blank === "default" && isBlank(value)) return fallback;
  const read = readLength(value, settings);
  const number = rule.zero === "default" && read === 0 ? fallback : read;
  if (rule.floor === undefined) return number;
  return Math.max(rule.floor * unitSystem(settings).scale, number);
}

// A number as the notes write it: to a millionth, so 48 1/32 shows as 48.03125 and 1/64 as
// 0.015625.
function noteNumber(value) {
  return String(Number(value.toFixed(6)));
}

// A length with its unit, as the notes write it: "0.5 in", "12 mm".
export function lengthWithUnit(value, settings) {
  return `${noteNumber(value)} ${unitSystem(settings).key}`;
}

function unreadNote(text, settings, what) {
  const fractions = sizeReading(settings);
  const hint = readsWithFractions(text, fractions) ? ` ${FRACTION_SETTING_HINT}` : "";
  return `"${text}" cannot be read as ${what} in ${unitSystem(settings).name}.${hint}`;
}

// A text that reads whole as one size, or null.
function wholeSize(text, settings) {
  const reading = numberReading(text, { kind: "size", fractions: sizeReading(settings) });
  return reading.whole ? reading.value : null;
}

// How a text typed into the field of length setting `key` is read: { ok, note }. A text that
// is not read whole, or a negative length, is refused (ok false): the setting keeps its value,
// which the note names. Blank takes the setting's default.
export function lengthSettingReading(key, typed, settings) {
  const text = textOf(typed).trim();
  const kept = () => `Still ${lengthWithUnit(lengthSetting(settings, key), settings)}.`;
  const taken = lengthSetting({ ...settings, [key]: text }, key);
  if (text === "")
    return { ok: true, note: `Blank: the default, ${lengthWithUnit(taken, settings)}.` };
  const value = wholeSize(text, settings);
  if (value === null) {
    return { ok: false, note: `${unreadNote(text, settings, "a length")} ${kept()}` };
  }
  if (value < 0) return { ok: false, note: `A length cannot be negative. ${kept()}` };
  const rule = SETTING_RULES[key];
  let note = `Read as ${lengthWithUnit(taken, settings)}`;
  if (value === 0 && rule.zero === "default")
    note = `0 takes the default, ${lengthWithUnit(taken, settings)}`;
  else if (taken !== value) note += `, ${rule.floorName}`;
  return { ok: true, note: `${note}.` };
}

// One side of a sheet as typed, or as a material record holds it (a number or text).
function sheetSide(value, settings) {
  if (typeof value === "number") return Number.isFinite(value) ? value : null;
  return wholeSize(textOf(value).trim(), settings);
}

// How a material's sheet width or length typed into its field is read: { ok, value, note }.
// Blank takes `fallback`; a sheet side must be more than 0.
export function sheetSideReading(typed, settings, fallback) {
  const text = textOf(typed).trim();
  if (text === "") return { ok: true, note: `Blank: ${lengthWithUnit(fallback, settings)}.` };
  const value = sheetSide(text, settings);
  if (value === null) return { ok: false, note: unreadNote(text, settings, "a sheet size") };
  if (!(value > 0)) return { ok: false, note: "A sheet size must be more than 0." };
  return { ok: true, note: `Read as ${lengthWithUnit(value, settings)}.` };
}

// "49 x 97", "48 1/32 x 96 1/16", "1220 × 2440 mm": the text before the first x and after it.
const SHEET_PARTS = /^(.*?)\s*[xX\u00d7]\s*(.*)$/;

// A sheet text split into its width and length texts, or null when it has no x.
export function sheetTextParts(text) {
  const match = SHEET_PARTS.exec(textOf(text).trim());
  return match ? { width: match[1], length: match[2] } : null;
}

// A sheet text read as two sizes, { width, length }, or null when it is not two sizes that
// read whole and are more than 0.
export function readSheetText(text, settings) {
  const parts = sheetTextParts(text);
  if (!parts) return null;
  const width = sheetSide(parts.width, settings);
  const length = sheetSide(parts.length, settings);
  return width > 0 && length > 0 ? { width, length } : null;
}

// How a sheet text typed into the job's or the default sheet field is read: { ok, note }.
// Blank is allowed (the field then shows the default).
export function sheetTextReading(typed, settings) {
  const text = textOf(typed).trim();
  if (text === "") return { ok: true, note: "" };
  const sheet = readSheetText(text, settings);
  if (!sheet) {
    const example = jobUnits(settings) === "mm" ? "1220 x 2440" : "49 x 97";
    return {
      ok: false,
      note: `"${text}" cannot be read as a sheet size in ${unitSystem(settings).name}: width x length, such as ${example}.`,
    };
  }
  return {
    ok: true,
    note: `Read as ${noteNumber(sheet.width)} x ${noteNumber(sheet.length)} ${unitSystem(settings).key}.`,
  };
}

// A material's full sheet as the layouts and estimates read it: { width, length }, each 0
// when it does not read as a size.
export function materialSheetSize(material, settings) {
  return {
    width: readLength(material?.width, settings),
    length: readLength(material?.length, settings),
  };
}
