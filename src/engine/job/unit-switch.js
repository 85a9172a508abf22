// Switching a job between inches and millimetres. The numbers are never reinterpreted: a job
// with rows has its sizes, sheet sizes and length settings converted (to 0.1 mm, or to 1/64 in
// going back); a job without rows takes the new unit's defaults where it still had the old
// unit's, and converts the rest. The rows change through a grid edit, so one undo takes the
// whole switch back.
import { numberReading, sixtyFourthsText, sizeReading } from "../number-reading.js";
import { cellText, rowHasRealData } from "../row-record.js";
import {
  INCHES,
  MILLIMETRES,
  convertLength,
  defaultSheets,
  jobUnits,
  lengthSettings,
  sheetText,
  unitSystem,
} from "../units.js";
import { fmt, textOf } from "../values.js";

const SIZE_KEYS = Object.freeze(["width", "length"]);
// "49 x 97", "49x97", "49 X 97", "49 × 97" with any spaces.
const SHEET_TEXT = /^\s*(\S+?)\s*[xX\u00d7]\s*(\S+)\s*$/;

// A length written for the given units: millimetres as fmt writes them (tenths at most after
// conversion); inches as fmt writes them when that reads back exactly, else as a fraction of
// sixty-fourths when fractions are read, else every decimal the value has.
export function lengthText(value, units, fractions) {
  const text = fmt(value);
  if (units === MILLIMETRES || Number(text) === value) return text;
  if (fractions) {
    const fraction = sixtyFourthsText(value);
    if (fraction !== null) return fraction;
  }
  return String(value);
}

// The reading of sizes under `units`, for a document whose settings are `settings`.
function readingFor(settings, units) {
  return sizeReading({ ...settings, units });
}

// A size text in `from` units converted to `to`, or null when it is empty or not read whole
// (it is then left as typed: what it means is the user's to say).
export function convertSizeText(text, from, to, settings = {}) {
  const trimmed = textOf(text).trim();
  if (trimmed === "") return null;
  const reading = numberReading(trimmed, { kind: "size", fractions: readingFor(settings, from) });
  if (!reading.whole) return null;
  const converted = convertLength(reading.value, from, to);
  // A size too large to hold once converted is left as typed rather than written as Infinity.
  if (!Number.isFinite(converted)) return null;
  const fractions = readingFor(settings, to) === true;
  return lengthText(converted, to, fractions);
}

// A sheet text such as "49 x 97" converted, or null when it is not two sizes.
export function convertSheetText(text, from, to, settings = {}) {
  const match = SHEET_TEXT.exec(textOf(text));
  if (!match) return null;
  const width = convertSizeText(match[1], from, to, settings);
  const length = convertSizeText(match[2], from, to, settings);
  return width === null || length === null ? null : `${width} x ${length}`;
}

// A number setting or sheet size converted, keeping its kind: a number stays a number, typed
// text stays text. null when it does not read as one size.
function convertSetting(value, from, to, settings) {
  if (typeof value === "number") {
    const converted = Number.isFinite(value) ? convertLength(value, from, to) : NaN;
    return Number.isFinite(converted) ? converted : null;
  }
  return convertSizeText(value, from, to, settings);
}

// What a switch touches outside the rows, as a copy.
function unitState(doc) {
  const settings = doc.settings ?? {};
  const state = {
    units: settings.units,
    defaultSheet: settings.defaultSheet,
    materials: settings.materials,
    jobSheet: doc.job?.sheet,
  };
  for (const { key } of lengthSettings) state[key] = settings[key];
  return JSON.parse(JSON.stringify(state));
}

function putMember(record, key, value) {
  if (value === undefined) delete record[key];
  else record[key] = value;
}

// Puts a state kept by `switchUnits` back into the document.
export function putUnitState(doc, state) {
  const copy = JSON.parse(JSON.stringify(state));
  const settings = doc.settings;
  putMember(settings, "units", copy.units);
  putMember(settings, "defaultSheet", copy.defaultSheet);
  putMember(settings, "materials", copy.materials);
  for (const { key } of lengthSettings) putMember(settings, key, copy[key]);
  if (doc.job) putMember(doc.job, "sheet", copy.jobSheet);
}

function same(a, b) {
  return String(a) === String(b);
}

// What changed, for the notice: sizes in rows, and the rest by whether it took the new unit's
// default or was converted.
function tally() {
  const group = () => ({ sheets: [], materials: 0, settings: 0 });
  return { sizes: 0, sizeRows: 0, leftCells: 0, defaulted: group(), converted: group() };
}

// The value a length takes in the other units, { value, defaulted }: the new default where it
// held the old one and defaults are asked for, else converted. null leaves it as it is.
function switchedValue(value, oldDefault, newDefault, convert, useDefaults) {
  if (useDefaults && same(value, oldDefault)) {
    return { value: typeof value === "number" ? newDefault : String(newDefault), defaulted: true };
  }
  const converted = convert(value);
  return converted === null ? null : { value: converted, defaulted: false };
}

function groupOf(counts, defaulted) {
  return defaulted ? counts.defaulted : counts.converted;
}

function switchRows(doc, from, to, edit, counts) {
  const settings = doc.settings;
  edit.rows.forEach((row, index) => {
    if (!row || !rowHasRealData(row)) return;
    let changed = false;
    for (const key of SIZE_KEYS) {
      const text = cellText(row, key);
      const converted = convertSizeText(text, from, to, settings);
      if (converted === null) {
        if (text.trim() !== "") counts.leftCells += 1;
        continue;
      }
      edit.set(index, key, converted);
      counts.sizes += 1;
      changed = true;
    }
    if (changed) counts.sizeRows += 1;
  });
}

function switchSheets(doc, from, to, useDefaults, counts) {
  const settings = doc.settings;
  const oldSheet = sheetText(defaultSheets[from]);
  const newSheet = sheetText(defaultSheets[to]);
  const convert = (text) => convertSheetText(text, from, to, settings);
  const holders = [
    [doc.job, "the job's sheet size"],
    [settings, "the default sheet size"],
  ];
  for (const [holder, name] of holders) {
    if (!holder) continue;
    const key = holder === settings ? "defaultSheet" : "sheet";
    const next = switchedValue(holder[key], oldSheet, newSheet, convert, useDefaults);
    if (next === null || next.value === holder[key]) continue;
    holder[key] = next.value;
    groupOf(counts, next.defaulted).sheets.push(name);
  }
}

function switchMaterials(doc, from, to, useDefaults, counts) {
  const settings = doc.settings;
  if (!Array.isArray(settings.materials)) return;
  const convert = (value) => convertSetting(value, from, to, settings);
  for (const material of settings.materials) {
    if (!material || typeof material !== "object") continue;
    let changed = false;
    let defaulted = true;
    for (const key of SIZE_KEYS) {
      const next = switchedValue(
        material[key],
        defaultSheets[from][key],
        defaultSheets[to][key],
        convert,
        useDefaults,
      );
      if (next === null || next.value === material[key]) continue;
      material[key] = next.value;
      changed = true;
      defaulted = defaulted && next.defaulted;
    }
    if (changed) groupOf(counts, defaulted).materials += 1;
  }
}

function switchLengthSettings(doc, from, to, useDefaults, counts) {
  const settings = doc.settings;
  const convert = (value) => convertSetting(value, from, to, settings);
  for (const entry of lengthSettings) {
    // A setting this job does not have stays absent.
    if (!Object.prototype.hasOwnProperty.call(settings, entry.key)) continue;
    const next = switchedValue(settings[entry.key], entry[from], entry[to], convert, useDefaults);
    if (next === null || next.value === settings[entry.key]) continue;
    settings[entry.key] = next.value;
    groupOf(counts, next.defaulted).settings += 1;
  }
}

function plural(count, one, many) {
  return count === 1 ? `1 ${one}` : `${count.toLocaleString()} ${many}`;
}

function listText(items) {
  if (items.length <= 1) return items.join("");
  return `${items.slice(0, -1).join(", ")} and ${items.at(-1)}`;
}

// The things of one group, as the notice names them.
function groupItems({ sheets, materials, settings }) {
  const items = [...sheets];
  if (materials > 0) items.push(`the sheet sizes of ${plural(materials, "material", "materials")}`);
  if (settings > 0) {
    items.push(plural(settings, "spacing or label setting", "spacing and label settings"));
  }
  return items;
}

// The notice: which units, what took the new unit's defaults, what was converted, what was
// left as typed.
export function unitSwitchNotice(to, counts) {
  const system = unitSystem(to);
  const parts = [`Units changed to ${system.name}.`];
  const defaulted = groupItems(counts.defaulted);
  if (defaulted.length > 0) parts.push(`${system.defaultsName} defaults: ${listText(defaulted)}.`);
  const converted = groupItems(counts.converted);
  if (counts.sizes > 0) {
    converted.unshift(
      `${plural(counts.sizes, "size", "sizes")} in ${plural(counts.sizeRows, "row", "rows")}`,
    );
  }
  if (converted.length > 0) parts.push(`Converted: ${listText(converted)}.`);
  if (counts.leftCells > 0) {
    parts.push(
      `${plural(counts.leftCells, "size that is not a number was", "sizes that are not numbers were")} left as typed.`,
    );
  }
  parts.push("Ctrl+Z changes it back.");
  return parts.join(" ");
}

// Switches the document to `units`; rows change through `edit` (grid edits, so undo replays
// them). Answers the document change for the undo history ({ put, before, after }) with the
// notice, or null when the job is already in those units.
export function switchUnits(doc, units, edit) {
  const to = units === MILLIMETRES ? MILLIMETRES : INCHES;
  const from = jobUnits(doc.settings);
  if (from === to) return null;
  const before = unitState(doc);
  const useDefaults = !edit.rows.some((row) => row && rowHasRealData(row));
  const counts = tally();
  // Read in the old units, written in the new: the unit is set last.
  switchRows(doc, from, to, edit, counts);
  switchSheets(doc, from, to, useDefaults, counts);
  switchMaterials(doc, from, to, useDefaults, counts);
  switchLengthSettings(doc, from, to, useDefaults, counts);
  doc.settings.units = to;
  return {
    put: putUnitState,
    before,
    after: unitState(doc),
    notice: unitSwitchNotice(to, counts),
  };
}
