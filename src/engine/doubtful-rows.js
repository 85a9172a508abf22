// Rows that would build something other than the user meant: a number not read as typed, a
// negative or missing size, a part no sheet holds or longer than any shop cuts, a material
// outside the list. "Build CNC Files" names them in the build panel before building; the grid
// marks their cells with the same reasons.
import { materialByName } from "./cut-list.js";
import { lengthText } from "./job/unit-switch.js";
import {
  FRACTION_SETTING_HINT,
  sizeReading,
  numberColumns,
  numberReading,
  otherUnitSize,
  readsWithFractions,
  sixtyFourthsText,
} from "./number-reading.js";
import { materialSheetSize } from "./length-reading.js";
import { cellText, columnLabels, columns, rowHasRealData } from "./row-record.js";
import { MILLIMETRES, convertLength, unitSystem } from "./units.js";
import { fmt, textOf } from "./values.js";

const labelOf = (key) => columnLabels[columns.indexOf(key)];

// A size typed in the other unit: both units named, and the cell's text in the job's units,
// which the build panel offers to write into it.
function otherUnitDoubt(key, text, value, fractions, other) {
  const units = fractions === MILLIMETRES ? MILLIMETRES : unitSystem().key;
  const converted = convertLength(other.value, other.units, units);
  if (!Number.isFinite(converted)) return null;
  // Inches read with fractions are written as the shop reads a tape: 23 5/8, not 23.625.
  const fraction = fractions === true ? sixtyFourthsText(converted) : null;
  const convertedText = fraction ?? lengthText(converted, units, fractions === true);
  const reason =
    `${labelOf(key)} "${text}" is in ${unitSystem(other.units).name} but the job is in ` +
    `${unitSystem(units).name}: read as ${fmt(value)} ${units} ` +
    `(${fmt(other.value)} ${other.units} is ${convertedText} ${units})`;
  return {
    keys: [key],
    reason,
    title: `${reason}. Build CNC Files offers to convert it.`,
    convert: { key, text: convertedText, units },
  };
}

function readingDoubt(key, text, value, fractions) {
  const other = key === "qty" ? null : otherUnitSize(text, fractions);
  const inOtherUnit = other ? otherUnitDoubt(key, text, value, fractions, other) : null;
  if (inOtherUnit) return inOtherUnit;
  const reason = `${labelOf(key)} "${text}" is read as ${fmt(value)}`;
  let title = `${reason}.`;
  if (value === 0 && key !== "qty") title += " This row makes no pieces.";
  if (readsWithFractions(text, fractions)) title += ` ${FRACTION_SETTING_HINT}`;
  return { keys: [key], reason, title };
}

function cellDoubt(key, reason) {
  return { keys: [key], reason, title: `${reason}.` };
}

// The doubt about one size cell that is read whole, or null.
function sizeDoubt(key, text, value, qtyText, units) {
  const label = labelOf(key);
  if (value < 0) return cellDoubt(key, `${label} ${text} is negative`);
  if (value > units.longestSize) {
    return cellDoubt(key, `${label} ${text} is over ${units.longestSizeText}`);
  }
  if (value === 0 && qtyText !== "") {
    const size = text === "" ? "empty" : text;
    return cellDoubt(key, `${label} is ${size} but Qty is ${qtyText}`);
  }
  return null;
}

function sheetOf(state, material) {
  return materialSheetSize(materialByName(state, material), state?.settings);
}

function fitsSheet(width, length, sheet) {
  return (
    (width <= sheet.width && length <= sheet.length) ||
    (width <= sheet.length && length <= sheet.width)
  );
}

function inMaterialList(state, material) {
  const materials = state?.settings?.materials;
  return (
    Array.isArray(materials) && materials.some((entry) => entry && textOf(entry.name) === material)
  );
}

// Every doubt about one row: [{ keys, reason, title, convert? }], cells in column order first, then the
// row as a whole. `reason` follows "Row 3 " in the build panel; `title` is the cell's
// tooltip; `convert` ({ key, text, units }), for a size typed in the other unit, the text it
// has in the job's units. A row with nothing but a material (a blank row) has none.
export function rowDoubts(row, state, fractions = sizeReading(state?.settings)) {
  if (!rowHasRealData(row)) return [];
  const doubts = [];
  const qtyText = cellText(row, "qty").trim();
  const sizes = {};
  let sized = true;
  for (const [key, kind] of Object.entries(numberColumns)) {
    const text = cellText(row, key).trim();
    const reading = numberReading(text, { kind, fractions });
    if (kind === "size") sizes[key] = reading.value;
    if (!reading.whole) {
      doubts.push(readingDoubt(key, text, reading.value, fractions));
      sized = false;
      continue;
    }
    if (kind !== "size") continue;
    const doubt = sizeDoubt(key, text, reading.value, qtyText, unitSystem(state?.settings));
    if (doubt) {
      doubts.push(doubt);
      sized = false;
    }
  }
  const material = cellText(row, "material");
  if (material !== "" && !inMaterialList(state, material)) {
    doubts.push(cellDoubt("material", `Material "${material}" is not in the materials list`));
  }
  if (sized && sizes.width > 0 && sizes.length > 0) {
    const sheet = sheetOf(state, material);
    if (sheet.width > 0 && sheet.length > 0 && !fitsSheet(sizes.width, sizes.length, sheet)) {
      const reason = `is larger than its ${fmt(sheet.width)} x ${fmt(sheet.length)} sheet`;
      doubts.push({ keys: ["width", "length"], reason, title: `This part ${reason}.` });
    }
  }
  return doubts;
}

// The doubtful rows of the cut list, in grid order: [{ row (index), doubts }].
export function doubtfulRows(state) {
  const fractions = sizeReading(state?.settings);
  const found = [];
  const rows = Array.isArray(state?.rows) ? state.rows : [];
  rows.forEach((row, index) => {
    const doubts = rowDoubts(row, state, fractions);
    if (doubts.length > 0) found.push({ row: index, doubts });
  });
  return found;
}
