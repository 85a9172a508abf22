// Part Library copies nested on their materials' sheets: the setting and what a build asks the
// native job builder for each material (sheet, trim, bit width, turns allowed), the check that
// a stored drawing fits its material's sheet at all, and the sheets of an answer as the screen
// draws them. Pure: no DOM.
import { materialByName } from "../cut-list.js";
import { lengthSetting, materialSheetSize } from "../length-reading.js";
import { materialName } from "../names.js";
import { jobUnits, MM_PER_INCH } from "../units.js";
import { fmt, textOf, truthy } from "../values.js";
import { drawingUnits } from "./units.js";

// The turns a copy may take on its sheet: none, half turns (0/180), quarter turns
// (0/90/180/270) or any angle.
export const NEST_ROTATIONS = Object.freeze(["none", "half", "quarter", "free"]);
export const DEFAULT_NEST_ROTATION = "quarter";

export const nestRotationChoices = Object.freeze([
  { value: "none", label: "Never turned" },
  { value: "half", label: "Half turns (0°, 180°)" },
  { value: "quarter", label: "Quarter turns (0°, 90°, 180°, 270°)" },
  { value: "free", label: "Any angle" },
]);

export function nestingOn(settings) {
  return truthy(settings?.nestOnSheets);
}

export function nestRotation(settings) {
  const chosen = textOf(settings?.nestRotation).trim();
  return NEST_ROTATIONS.includes(chosen) ? chosen : DEFAULT_NEST_ROTATION;
}

// A material with grain keeps its copies' length along the sheet: half turns at most.
function effectiveRotation(rotation, grain) {
  if (!grain) return rotation;
  return rotation === "none" ? "none" : "half";
}

// What one material's copies are nested on, in the job's units: its full sheet (0 by 0 when
// its size does not read), the trim, the bit width, the turns and its grain.
export function nestingOf(state, material) {
  const settings = state?.settings ?? {};
  const record = materialByName(state, material);
  const { width, length } = materialSheetSize(record, settings);
  return {
    material,
    sheet: { width, length },
    margin: lengthSetting(settings, "layoutMargin"),
    spacing: lengthSetting(settings, "layoutSpacing"),
    rotation: nestRotation(settings),
    grain: record.grain === true,
  };
}

// The `materials` a nested build sends: one per material of the requests, in their order.
export function nestingMaterials(state, requests) {
  const seen = new Set();
  const materials = [];
  for (const request of requests) {
    const material = textOf(request.material);
    if (seen.has(material)) continue;
    seen.add(material);
    materials.push(nestingOf(state, material));
  }
  return materials;
}

// How far a flattened arc or curve of an outline may stray from it, in the job's units.
export function flatteningTolerance(settings) {
  return jobUnits(settings) === "mm" ? 0.25 : 0.01;
}

// The build's extra arguments: none while nesting is off, so the builder is asked as before.
// Each request names its stored file too, so a refusal can name the drawing.
export function nestingArgs(state, requests) {
  if (!nestingOn(state?.settings)) return {};
  const library = Array.isArray(state.partLibrary) ? state.partLibrary : [];
  const fileNames = new Map(library.map((part) => [textOf(part?.libraryKey), part?.fileName]));
  return {
    requests: requests.map((request) => {
      const fileName = textOf(fileNames.get(textOf(request.libraryKey)));
      return fileName === "" ? request : { ...request, fileName };
    }),
    nestOnSheets: true,
    materials: nestingMaterials(state, requests),
    flatteningTolerance: flatteningTolerance(state.settings),
  };
}

// Inches in one unit of what a drawing's header names.
const INCHES_PER_UNIT = Object.freeze({
  in: 1,
  mm: 1 / MM_PER_INCH,
  cm: 10 / MM_PER_INCH,
  m: 1000 / MM_PER_INCH,
  ft: 12,
});

// A stored drawing's size in the job's units. A drawing that names no units is taken as drawn
// in the job's, as the builder takes it.
export function drawingSizeInJobUnits(part, settings) {
  const width = Number(part?.width) || 0;
  const height = Number(part?.height) || 0;
  const units = drawingUnits(part);
  if (units === "") return { width, height };
  const toJob = jobUnits(settings) === "mm" ? MM_PER_INCH : 1;
  const factor = INCHES_PER_UNIT[units] * toJob;
  return { width: width * factor, height: height * factor };
}

// Sizes this close count as touching, not overlapping.
const FIT_TOLERANCE = 1e-6;

function fitsUpright(w, h, across, along) {
  return w <= across + FIT_TOLERANCE && h <= along + FIT_TOLERANCE;
}

// The bounding box of a w by h rectangle turned by `angle` radians.
function turnedBox(w, h, angle) {
  const c = Math.abs(Math.cos(angle));
  const s = Math.abs(Math.sin(angle));
  return { w: w * c + h * s, h: w * s + h * c };
}

// The angles "free" turns take, in degrees: every 15°, as the builder turns copies.
const FREE_STEP_DEGREES = 15;

// Whether a w by h box fits a usable area `across` (the sheet's width, along x) by `along`
// (its length, along y) in some turn that `rotation` allows. A half turn needs the same room as
// none; free turns try the box at each of their angles.
function boxFits(w, h, across, along, rotation) {
  if (fitsUpright(w, h, across, along)) return true;
  if (rotation === "none" || rotation === "half") return false;
  if (fitsUpright(h, w, across, along)) return true;
  if (rotation !== "free") return false;
  for (let degrees = FREE_STEP_DEGREES; degrees < 90; degrees += FREE_STEP_DEGREES) {
    const box = turnedBox(w, h, (degrees * Math.PI) / 180);
    if (fitsUpright(box.w, box.h, across, along)) return true;
  }
  return false;
}

// The marking of a stored drawing that cannot lie on its material's sheet less the trim in
// any turn allowed ("too large for a 49 x 97 sheet"), or "" when it fits or nesting is off.
// Judged on the outer outline's box when its preview gave it (`outline`), else on the
// drawing's; with free turns an odd shape that fits only by its outline is left to the builder,
// which turns the outline itself.
export function tooLargeText(state, part, material, outline = null) {
  if (!nestingOn(state?.settings)) return "";
  const nesting = nestingOf(state, material);
  const { width, length } = nesting.sheet;
  if (!(width > 0 && length > 0)) return "";
  const measured = outline && Number(outline.width) >= 0 ? { ...part, ...sizeOf(outline) } : part;
  // The plain form places a drawing's numbers as they stand (the build says which drawings
  // name other units); only DXF for CAM scales them, so only there is the size converted.
  const size = truthy(state.settings?.dxfForCam)
    ? drawingSizeInJobUnits(measured, state.settings)
    : sizeOf(measured);
  if (!(size.width > 0 || size.height > 0)) return "";
  const across = width - 2 * nesting.margin;
  const along = length - 2 * nesting.margin;
  const rotation = effectiveRotation(nesting.rotation, nesting.grain);
  if (boxFits(size.width, size.height, across, along, rotation)) return "";
  return `too large for a ${fmt(width)} x ${fmt(length)} sheet`;
}

function sizeOf(outline) {
  return { width: Number(outline.width) || 0, height: Number(outline.height) || 0 };
}

// A nested build's sheet files: every record that names its sheet, with its place among its
// material's sheets. Empty for a build laid out in rows.
export function nestedSheetRecords(records) {
  const list = Array.isArray(records) ? records : [];
  return list.filter((record) => isSheet(record?.sheet));
}

function isSheet(sheet) {
  return (
    sheet !== null &&
    typeof sheet === "object" &&
    Number(sheet.width) > 0 &&
    Number(sheet.length) > 0 &&
    Number.isFinite(Number(sheet.width) * Number(sheet.length))
  );
}

// The sheet of a nested file as its DXF draws it, from the origin: its width along x and its
// length along y. Null for a file laid out in rows.
export function nestedSheetExtents(record) {
  if (!isSheet(record?.sheet)) return null;
  return { minX: 0, minY: 0, maxX: Number(record.sheet.width), maxY: Number(record.sheet.length) };
}

// The line naming a nested sheet: "MDF · Sheet 2 of 3".
export function nestedSheetLabel(record) {
  const sheet = record.sheet;
  const number = Number(sheet.index);
  const count = Number(sheet.count);
  const known = Number.isInteger(number) && Number.isInteger(count) && count > 0;
  const name = materialName(textOf(record.material));
  return known ? `${name} · Sheet ${number} of ${count}` : name;
}

// A copy placed on a sheet: drawing coordinates are scaled, turned by `rotation` degrees
// counter-clockwise about the drawing's origin, then moved by (x, y).
export function copyPlacement(copy) {
  const number = (value, fallback) => (Number.isFinite(value) ? value : fallback);
  const scale = number(copy?.scale, 1) > 0 ? number(copy?.scale, 1) : 1;
  return {
    x: number(copy?.x, 0),
    y: number(copy?.y, 0),
    rotation: number(copy?.rotation, 0),
    scale,
  };
}

// Where the box { minX, minY, maxX, maxY } of a drawing lies once placed: the box around its
// four corners moved as the copy is.
export function placedBox(box, copy) {
  const { x, y, rotation, scale } = copyPlacement(copy);
  const t = (rotation * Math.PI) / 180;
  const c = Math.cos(t);
  const s = Math.sin(t);
  const corners = [
    [box.minX, box.minY],
    [box.maxX, box.minY],
    [box.maxX, box.maxY],
    [box.minX, box.maxY],
  ].map(([px, py]) => [x + scale * (px * c - py * s), y + scale * (px * s + py * c)]);
  const xs = corners.map((corner) => corner[0]);
  const ys = corners.map((corner) => corner[1]);
  return {
    minX: Math.min(...xs),
    minY: Math.min(...ys),
    maxX: Math.max(...xs),
    maxY: Math.max(...ys),
  };
}

// Per material, in the order the records come: its sheet records and how many sheets.
export function nestedMaterials(records) {
  const byMaterial = new Map();
  for (const record of nestedSheetRecords(records)) {
    const name = materialName(textOf(record.material));
    if (!byMaterial.has(name)) byMaterial.set(name, []);
    byMaterial.get(name).push(record);
  }
  return [...byMaterial].map(([name, sheets]) => ({
    name,
    sheets,
    pieces: sheets.reduce((sum, record) => sum + (Number(record.pieces) || 0), 0),
  }));
}

// The parts a build nested by their bounding rectangle, each once, by the part numbers the
// answer gives; an entry that names a library key instead is named by `partNumberOf(key)`.
export function nestedByBoxNames(records, partNumberOf = (key) => key) {
  const names = [];
  const list = Array.isArray(records) ? records : [];
  for (const record of list) {
    const entries = Array.isArray(record?.nestedByBox) ? record.nestedByBox : [];
    for (const entry of entries) {
      const named = typeof entry === "object" && entry !== null;
      const number = named ? textOf(entry.partNumber) : textOf(entry);
      const name = number !== "" || !named ? number : partNumberOf(textOf(entry.libraryKey));
      if (name !== "" && !names.includes(name)) names.push(name);
    }
  }
  return names;
}

// The parts a sheet holds, each once in the order they were placed, with their copies.
export function sheetPartCounts(record) {
  const copies = Array.isArray(record?.copies) ? record.copies : [];
  const counts = new Map();
  for (const copy of copies) {
    const key = textOf(copy?.libraryKey);
    counts.set(key, (counts.get(key) ?? 0) + 1);
  }
  return [...counts].map(([libraryKey, count]) => ({ libraryKey, count }));
}

// The share of a sheet its copies use, as a whole percentage, when the answer says; else null.
export function sheetUse(record) {
  const used = Number(record?.sheet?.used);
  return record?.sheet?.used !== undefined && Number.isFinite(used) && used >= 0
    ? Math.round(used * 100)
    : null;
}

// What the build notice adds for a nested build: " Nested on 3 sheet(s): MDF 2, Oak 1.", and
// the parts nested by their bounding rectangle; "" for a build laid out in rows.
export function nestedBuildText(records, partNumberOf = (key) => key) {
  const materials = nestedMaterials(records);
  if (materials.length === 0) return "";
  const count = materials.reduce((sum, material) => sum + material.sheets.length, 0);
  const each = materials.map((material) => `${material.name} ${material.sheets.length}`);
  const byBox = nestedByBoxNames(records, partNumberOf);
  const boxed =
    byBox.length === 0 ? "" : ` Nested by their bounding rectangle: ${byBox.join(", ")}.`;
  return ` Nested on ${count} sheet(s): ${each.join(", ")}.${boxed}`;
}

// Where each part's copies lie, as a label names its sheet: per library key, in the order the
// parts first come, its copies and the sheets they are on ("MDF · Sheet 2 of 3"), each once.
export function partSheets(records) {
  const parts = new Map();
  for (const record of nestedSheetRecords(records)) {
    const label = nestedSheetLabel(record);
    for (const { libraryKey, count } of sheetPartCounts(record)) {
      if (!parts.has(libraryKey)) parts.set(libraryKey, { libraryKey, count: 0, sheets: [] });
      const part = parts.get(libraryKey);
      part.count += count;
      if (!part.sheets.includes(label)) part.sheets.push(label);
    }
  }
  return [...parts.values()];
}
