// Switching a job between inches and millimetres. The numbers are never reinterpreted: a job
// with rows has its sizes, sheet sizes and length settings converted by 25.4 exactly (to
// inches, to the nearest 1/64 in where the exact value is no decimal); a job without rows takes
// the new unit's defaults where it still had the old unit's, and converts the rest. Each switch
// remembers what it wrote beside what was typed (`lastUnitSwitch`), so switching back gives
// every size and setting that was not edited in between back exactly as typed. The rows change
// through a grid edit, so one undo takes the whole switch back.
import { isPlainObject } from "./document-shape.js";
import { readSheetText, sheetTextParts } from "../length-reading.js";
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
// The document member that remembers the last switch.
export const MEMO_MEMBER = "lastUnitSwitch";

// How the notice names each length setting.
const SETTING_NAMES = Object.freeze({
  dxfSpacing: "the spacing between parts",
  dxfLabelMin: "the DXF label min size",
  dxfLabelMax: "the DXF label max size",
  layoutSpacing: "the bit or kerf width",
  layoutMargin: "the trim at sheet edges",
});

// A length written for the given units: as fmt writes it when that reads back exactly; else,
// in inches with fractions read, as a fraction of sixty-fourths; else every decimal it has.
export function lengthText(value, units, fractions) {
  const text = fmt(value);
  if (Number(text) === value) return text;
  if (units !== MILLIMETRES && fractions) {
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

// A sheet text such as "49 x 97" or "48 1/32 x 96 1/16" converted, or null when it is not two
// sizes.
export function convertSheetText(text, from, to, settings = {}) {
  const parts = sheetTextParts(text);
  if (!parts || !readSheetText(text, { ...settings, units: from })) return null;
  const width = convertSizeText(parts.width, from, to, settings);
  const length = convertSizeText(parts.length, from, to, settings);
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

// The memo of the last switch when it went from `to` to `from`, the way back of this switch,
// or null. A memo of another shape (a job file edited by hand) is none.
function memoBack(doc, from, to) {
  const memo = doc[MEMO_MEMBER];
  if (!isPlainObject(memo) || memo.from !== to || memo.to !== from) return null;
  return {
    cells: isPlainObject(memo.cells) ? memo.cells : {},
    values: isPlainObject(memo.values) ? memo.values : {},
  };
}

// What the last switch typed at `entry` ([typed, written]) when the value is still what it
// wrote, else undefined: a value edited since is converted as it is. The typed value is of the
// kind the written one is (text in cells, a number or text in settings).
function typedBefore(entry, current) {
  if (!Array.isArray(entry) || entry.length < 2 || entry[1] !== current) return undefined;
  return typeof entry[0] === typeof current ? entry[0] : undefined;
}

// The memo this switch leaves, filled as it goes.
function newMemo(from, to) {
  return { from, to, cells: {}, values: {} };
}

function own(record, key) {
  return isPlainObject(record) && Object.prototype.hasOwnProperty.call(record, key)
    ? record[key]
    : undefined;
}

// What a switch touches outside the rows, as a copy: the settings it converts, the job's sheet
// and the memo of the last switch.
function unitState(doc) {
  const settings = doc.settings ?? {};
  const state = {
    units: settings.units,
    defaultSheet: settings.defaultSheet,
    materials: settings.materials,
    jobSheet: doc.job?.sheet,
    memo: doc[MEMO_MEMBER],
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
  putMember(doc, MEMO_MEMBER, copy.memo);
}

function same(a, b) {
  return String(a) === String(b);
}

// What changed, for the notice: sizes in rows; the rest named, by whether it took the new
// unit's default, was converted, or was left as typed because it does not read as sizes.
function tally() {
  const group = () => ({ sheets: [], materials: [], settings: [] });
  return {
    sizes: 0,
    sizeRows: 0,
    leftCells: 0,
    leftRows: 0,
    defaulted: group(),
    converted: group(),
    left: group(),
  };
}

// The switch of one value, { value, defaulted }: what the last switch typed when the value is
// still what it wrote; the new default where it held the old one and defaults are asked for;
// else converted. null when it does not read as a size.
function switchedValue(value, memoEntry, defaults, convert) {
  const typed = typedBefore(memoEntry, value);
  if (typed !== undefined) return { value: typed, defaulted: false };
  if (defaults && same(value, defaults.old)) {
    const next = defaults.new;
    return { value: typeof value === "number" ? next : String(next), defaulted: true };
  }
  const converted = convert(value);
  return converted === null ? null : { value: converted, defaulted: false };
}

// Switches the value `holder[key]`, keeps it in the memo under `path` and tallies it under
// `name` in the list `list` of the notice's groups. Answers whether it changed.
function switchValue(step, holder, key, path, defaults, convert) {
  const value = holder[key];
  const next = switchedValue(value, own(step.back?.values, path), defaults, convert);
  if (next === null) {
    if (textOf(value).trim() !== "") step.left = true;
    return false;
  }
  if (next.value === value) return false;
  holder[key] = next.value;
  step.memo.values[path] = [value, next.value];
  if (next.defaulted) step.defaulted = true;
  else step.converted = true;
  return true;
}

function valueStep(back, memo) {
  return { back, memo, left: false, defaulted: false, converted: false };
}

// Puts a named thing into the notice's group for what happened to it.
function tallyStep(counts, step, list, name) {
  if (step.left) counts.left[list].push(name);
  else if (step.converted) counts.converted[list].push(name);
  else if (step.defaulted) counts.defaulted[list].push(name);
}

function switchRows(doc, from, to, edit, counts, back, memo) {
  const settings = doc.settings;
  edit.rows.forEach((row, index) => {
    if (!row || !rowHasRealData(row)) return;
    let changed = false;
    let left = false;
    const kept = own(back?.cells, String(index));
    for (const key of SIZE_KEYS) {
      const text = cellText(row, key);
      const typed = typedBefore(own(kept, key), text);
      const converted = typed ?? convertSizeText(text, from, to, settings);
      if (converted === null) {
        if (text.trim() !== "") {
          counts.leftCells += 1;
          left = true;
        }
        continue;
      }
      edit.set(index, key, converted);
      const cell = memo.cells[index] ?? (memo.cells[index] = {});
      cell[key] = [text, converted];
      counts.sizes += 1;
      changed = true;
    }
    if (changed) counts.sizeRows += 1;
    if (left) counts.leftRows += 1;
  });
}

function switchSheets(doc, from, to, useDefaults, counts, back, memo) {
  const settings = doc.settings;
  const defaults = useDefaults
    ? { old: sheetText(defaultSheets[from]), new: sheetText(defaultSheets[to]) }
    : null;
  const convert = (text) => convertSheetText(text, from, to, settings);
  const holders = [
    [doc.job, "sheet", "job.sheet", "the job's sheet size"],
    [settings, "defaultSheet", "settings.defaultSheet", "the default sheet size"],
  ];
  for (const [holder, key, path, name] of holders) {
    if (!holder) continue;
    const step = valueStep(back, memo);
    switchValue(step, holder, key, path, defaults, convert);
    const shown = textOf(holder[key]).trim();
    tallyStep(counts, step, "sheets", step.left ? `${name} "${shown}"` : name);
  }
}

function switchMaterials(doc, from, to, useDefaults, counts, back, memo) {
  const settings = doc.settings;
  if (!Array.isArray(settings.materials)) return;
  const convert = (value) => convertSetting(value, from, to, settings);
  settings.materials.forEach((material, index) => {
    if (!material || typeof material !== "object") return;
    const step = valueStep(back, memo);
    for (const key of SIZE_KEYS) {
      const defaults = useDefaults
        ? { old: defaultSheets[from][key], new: defaultSheets[to][key] }
        : null;
      switchValue(step, material, key, `materials.${index}.${key}`, defaults, convert);
    }
    switchStockSizes(step, material, `materials.${index}`, convert);
    tallyStep(counts, step, "materials", textOf(material.name).trim() || "an unnamed material");
  });
}

// A material's further sheet sizes and its smallest offcut, where it has them; prices stay.
function switchStockSizes(step, material, path, convert) {
  const given = (holder, key) => textOf(holder[key]).trim() !== "";
  for (const key of ["offcutMinWidth", "offcutMinLength"]) {
    if (given(material, key)) switchValue(step, material, key, `${path}.${key}`, null, convert);
  }
  if (!Array.isArray(material.moreSheets)) return;
  material.moreSheets.forEach((size, at) => {
    if (!size || typeof size !== "object") return;
    for (const key of SIZE_KEYS) {
      if (given(size, key))
        switchValue(step, size, key, `${path}.moreSheets.${at}.${key}`, null, convert);
    }
  });
}

function switchLengthSettings(doc, from, to, useDefaults, counts, back, memo) {
  const settings = doc.settings;
  const convert = (value) => convertSetting(value, from, to, settings);
  for (const entry of lengthSettings) {
    // A setting this job does not have stays absent.
    if (!Object.prototype.hasOwnProperty.call(settings, entry.key)) continue;
    const defaults = useDefaults ? { old: entry[from], new: entry[to] } : null;
    const step = valueStep(back, memo);
    switchValue(step, settings, entry.key, `settings.${entry.key}`, defaults, convert);
    tallyStep(counts, step, "settings", SETTING_NAMES[entry.key] ?? entry.key);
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
  if (materials.length > 0) items.push(`the sheet sizes of ${listText(materials)}`);
  return [...items, ...settings];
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
  const left = groupItems(counts.left);
  if (counts.leftCells > 0) {
    left.unshift(
      `${plural(counts.leftCells, "size", "sizes")} in ${plural(counts.leftRows, "row", "rows")}`,
    );
  }
  if (left.length > 0) parts.push(`Left as typed, not read as sizes: ${listText(left)}.`);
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
  const back = memoBack(doc, from, to);
  const memo = newMemo(from, to);
  // Read in the old units, written in the new: the unit is set last.
  switchRows(doc, from, to, edit, counts, back, memo);
  switchSheets(doc, from, to, useDefaults, counts, back, memo);
  switchMaterials(doc, from, to, useDefaults, counts, back, memo);
  switchLengthSettings(doc, from, to, useDefaults, counts, back, memo);
  doc.settings.units = to;
  doc[MEMO_MEMBER] = memo;
  return {
    put: putUnitState,
    before,
    after: unitState(doc),
    notice: unitSwitchNotice(to, counts),
  };
}
