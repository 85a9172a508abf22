// Cut-list rows, the pieces they expand into, the type presets and the shop statistics.
import { BLANK_ROW_COUNT, currentDefaultMaterial, defaultSheetOf } from "./job/defaults.js";
import { cellText, rowHasAnyText, rowWithMaterial } from "./row-record.js";
import {
  readQuantity,
  readRowNumbers,
  readSize,
  sizeReading,
  typedFractionText,
} from "./number-reading.js";
import { materialSheetSize } from "./length-reading.js";
import { materialName } from "./names.js";
import { rowCabinet } from "./cabinets.js";
import { addRepeated } from "./repeated-sum.js";
import { homeStatus, productionStatus } from "./screen-status.js";
import { bandingText } from "./units.js";
import { textOf, truthy } from "./values.js";

export const rowTypes = Object.freeze(["", "Door", "Shelf", "Panel", "Part", "Drawer", "Back"]);

const EDGES = Object.freeze([
  { key: "front", name: "Front", along: "length" },
  { key: "back", name: "Back", along: "length" },
  { key: "left", name: "Left", along: "width" },
  { key: "right", name: "Right", along: "width" },
]);

// A blank row of the given document: every cell empty but its current default material.
export function blankRow(state) {
  return rowWithMaterial(currentDefaultMaterial(state));
}

export function seedBlankRows(state, count = BLANK_ROW_COUNT) {
  state.rows = Array.from({ length: count }, () => blankRow(state));
  return state.rows;
}

// Appends blank rows until the cut list has at least `count` rows; never trims.
export function topUpRows(state, count = BLANK_ROW_COUNT) {
  if (!Array.isArray(state.rows)) state.rows = [];
  while (state.rows.length < count) state.rows.push(blankRow(state));
  return state.rows;
}

function rowsOf(stateOrRows) {
  const rows = Array.isArray(stateOrRows) ? stateOrRows : stateOrRows?.rows;
  return Array.isArray(rows) ? rows : [];
}

// Rows with at least one non-blank cell, in grid order. Takes the document or its rows.
export function enteredRows(stateOrRows) {
  return rowsOf(stateOrRows).filter((row) => rowHasAnyText(row));
}

// The leading whole number of the quantity text; none, zero or negative gives 1.
export function pieceQuantity(qtyText) {
  return readQuantity(qtyText);
}

function settingsOf(stateOrRows) {
  return Array.isArray(stateOrRows) ? undefined : stateOrRows?.settings;
}

// One run per entered row with a usable size: the row, its piece (text as typed, sizes as read,
// qty "1") and, apart, how many times it repeats. Runs let the statistics count a row of a
// million pieces without making a million objects. Takes the document or its rows.
export function pieceRuns(stateOrRows) {
  const settings = settingsOf(stateOrRows);
  const fractions = sizeReading(settings);
  const runs = [];
  for (const row of enteredRows(stateOrRows)) {
    const width = readSize(cellText(row, "width"), fractions);
    const length = readSize(cellText(row, "length"), fractions);
    if (width === 0 || length === 0) continue;
    // Written out cell by cell in column order: every piece is copied from this one, and
    // pieces that share one shape are read quickly by the package's writers.
    const piece = {
      part: cellText(row, "part"),
      material: cellText(row, "material"),
      type: cellText(row, "type"),
      qty: "1",
      width,
      length,
      front: cellText(row, "front"),
      back: cellText(row, "back"),
      left: cellText(row, "left"),
      right: cellText(row, "right"),
      notes: cellText(row, "notes"),
    };
    // A size typed as a fraction prints as one; the member is there only then, so pieces of
    // decimal sizes stay exactly as they were.
    const widthFraction = typedFractionText(cellText(row, "width"), fractions);
    const lengthFraction = typedFractionText(cellText(row, "length"), fractions);
    if (widthFraction !== null) piece.widthFraction = widthFraction;
    if (lengthFraction !== null) piece.lengthFraction = lengthFraction;
    // Likewise the cabinet: only while parts are grouped by cabinet, and only when typed.
    const cabinet = rowCabinet(row, settings);
    if (cabinet !== "") piece.cabinet = cabinet;
    runs.push({ row, piece, quantity: pieceQuantity(cellText(row, "qty")) });
  }
  return runs;
}

// The number of pieces the cut list makes, without making them.
export function pieceCount(stateOrRows) {
  let count = 0;
  for (const run of pieceRuns(stateOrRows)) count += run.quantity;
  return count;
}

// One piece per unit of quantity, for rows whose width and length both read as non-zero.
// Takes the document or its rows.
export function expandedRows(stateOrRows) {
  return piecesOfRuns(pieceRuns(stateOrRows));
}

// The pieces of runs as pieceRuns gives them, each unit its own piece.
export function piecesOfRuns(runs) {
  const pieces = [];
  for (const { piece, quantity } of runs) {
    for (let i = 0; i < quantity; i += 1) pieces.push({ ...piece });
  }
  return pieces;
}

// Pieces as runs of one, so the figures below take either.
const runPiece = (item) => (item.piece ? item.piece : item);
const runQuantity = (item) => (item.piece ? item.quantity : 1);

// The first material of that exact name, or a default-size sheet (in the job's units) under
// the given name.
export function materialByName(state, name) {
  const text = textOf(name);
  const materials = state?.settings?.materials;
  const found = Array.isArray(materials)
    ? materials.find((material) => material && String(material.name ?? "") === text)
    : undefined;
  return found ?? { name: text, ...defaultSheetOf(state?.settings) };
}

// Written for every piece of a package, twice: one pass, no lists.
export function edgeText(row) {
  let names = "";
  let count = 0;
  for (const edge of EDGES) {
    if (!truthy(row?.[edge.key])) continue;
    names = count === 0 ? edge.name : `${names}, ${edge.name}`;
    count += 1;
  }
  if (count === 0) return "";
  if (count === EDGES.length) return "EB: All 4";
  return `EB: ${names}`;
}

const PRESETS = Object.freeze({
  Door: {
    setting: "autoDoorEdges",
    cells: { front: "X", back: "X", left: "X", right: "X" },
    notice: "Door preset applied: all four edges.",
  },
  Shelf: {
    setting: "autoShelfFront",
    cells: { front: "X", back: "", left: "", right: "" },
    notice: "Shelf preset applied: front edge only.",
  },
});

// The preset for an exact type when its setting is on, else null.
export function presetFor(type, settings) {
  const preset = Object.prototype.hasOwnProperty.call(PRESETS, type) ? PRESETS[type] : null;
  if (!preset || !truthy(settings?.[preset.setting])) return null;
  return preset;
}

// The length (inches or millimetres) one piece of a row adds to the banding, edge by edge in order, into `into`
// (reused, so a row costs no new list).
function bandingAddends(row, width, length, into) {
  into.length = 0;
  for (const edge of EDGES) {
    if (truthy(row[edge.key])) into.push(edge.along === "length" ? length : width);
  }
  return into;
}

// `total` after `quantity` pieces each adding `addends` in order. The few pieces most rows
// make are added one by one; addRepeated takes the rest in the same order.
function addPieces(total, addends, quantity) {
  if (quantity >= 8) return addRepeated(total, addends, quantity);
  let sum = total;
  for (let i = 0; i < quantity; i += 1) {
    for (let k = 0; k < addends.length; k += 1) sum += addends[k];
  }
  return sum;
}

// Banding length in the job's units, named `inches` as it always was (front/back add the
// length, left/right the width) and edge passes, added piece by piece in order. Takes pieces
// or runs.
export function edgeBandingTotals(piecesOrRuns) {
  let inches = 0;
  let passes = 0;
  const addends = [];
  for (const item of piecesOrRuns) {
    const piece = runPiece(item);
    const quantity = runQuantity(item);
    bandingAddends(piece, piece.width, piece.length, addends);
    inches = addPieces(inches, addends, quantity);
    passes += addends.length * quantity;
  }
  return { inches, passes };
}

// Material display names in order of first appearance; an empty material is "Unspecified".
// Takes pieces or runs.
export function materialNames(piecesOrRuns) {
  const names = [];
  for (const item of piecesOrRuns) {
    const piece = runPiece(item);
    const name = materialName(piece.material);
    if (!names.includes(name)) names.push(name);
  }
  return names;
}

function sheetAreaOf(material, settings) {
  const { width, length } = materialSheetSize(material, settings);
  const area = width * length;
  return width > 0 && length > 0 && Number.isFinite(area) ? area : 0;
}

// Adds `quantity` times the piece area to its material's sum, in the order pieces come.
function addArea(areas, material, area, quantity) {
  let sum = areas.get(material) ?? 0;
  if (quantity >= 8) sum = addRepeated(sum, [area], quantity);
  else for (let i = 0; i < quantity; i += 1) sum += area;
  areas.set(material, sum);
}

// Sheets per material text as the pieces hold it, each area sum rounded up to whole sheets.
// A material without a usable sheet size (a width or length reading 0 or less) counts 0
// sheets and is named in `materialsWithoutSheetSize` instead of dividing by zero.
// Takes pieces or runs.
export function sheetEstimate(state, piecesOrRuns) {
  const areas = new Map();
  for (const item of piecesOrRuns) {
    const piece = runPiece(item);
    addArea(areas, piece.material, piece.width * piece.length, runQuantity(item));
  }
  return sheetsOfAreas(state, areas);
}

function sheetsOfAreas(state, areas) {
  const groups = [];
  const materialsWithoutSheetSize = [];
  let sheets = 0;
  for (const [material, area] of areas) {
    const sheetArea = sheetAreaOf(materialByName(state, material), state?.settings);
    const usable = sheetArea > 0;
    const groupSheets = usable ? Math.ceil(area / sheetArea) : 0;
    if (!usable) materialsWithoutSheetSize.push(materialName(material));
    groups.push({ material, area, sheetArea, sheets: groupSheets, usable });
    sheets += groupSheets;
  }
  return { sheets, groups, materialsWithoutSheetSize };
}

export function sheetSizeNotice(materialsWithoutSheetSize) {
  if (materialsWithoutSheetSize.length === 0) return "";
  return `No usable sheet size for ${materialsWithoutSheetSize.join(", ")}; set its width and length in Settings.`;
}

// The figures of the rows in one pass, without making a piece or a run: this runs after every
// keystroke. The sums are added row by row in grid order, as the piece-based figures above
// add them.
function rowFigures(state) {
  const fractions = sizeReading(settingsOf(state));
  const materials = [];
  const named = new Set();
  const areas = new Map();
  const addends = [];
  const read = {};
  // Kept in locals inside the loop: it runs over every row at every keystroke.
  let pieces = 0;
  let inches = 0;
  let passes = 0;
  let misreadRows = 0;
  let doors = 0;
  let shelves = 0;
  let panels = 0;
  let other = 0;
  for (const row of rowsOf(state)) {
    if (!rowHasAnyText(row)) continue;
    const { quantity, width, length, whole } = readRowNumbers(row, fractions, read);
    if (!whole) misreadRows += 1;
    if (width === 0 || length === 0) continue;
    const material = cellText(row, "material");
    const name = materialName(material);
    if (!named.has(name)) {
      named.add(name);
      materials.push(name);
    }
    bandingAddends(row, width, length, addends);
    inches = addPieces(inches, addends, quantity);
    passes += addends.length * quantity;
    addArea(areas, material, width * length, quantity);
    pieces += quantity;
    const type = cellText(row, "type");
    if (type === "Door") doors += quantity;
    else if (type === "Shelf") shelves += quantity;
    else if (type === "Panel") panels += quantity;
    else other += quantity;
  }
  const counts = { doors, shelves, panels, other };
  return { pieces, counts, materials, inches, passes, areas, misreadRows };
}

// Every figure of the production and home screens, recomputed from the rows.
export function shopStatistics(state) {
  const figures = rowFigures(state);
  const { pieces, materials, misreadRows } = figures;
  const estimate = sheetsOfAreas(state, figures.areas);
  const ready = pieces > 0;
  let dxfFiles = 0;
  if (ready) dxfFiles = truthy(state?.settings?.groupDxfByMaterial) ? materials.length : 1;
  return {
    pieces,
    materials,
    materialCount: materials.length,
    edgeInches: figures.inches,
    edgeBanding: bandingText(figures.inches, 1, state?.settings),
    edgePasses: figures.passes,
    sheets: estimate.sheets,
    sheetGroups: estimate.groups,
    materialsWithoutSheetSize: estimate.materialsWithoutSheetSize,
    dxfFiles,
    ...figures.counts,
    misreadRows,
    productionStatus: productionStatus(ready, misreadRows),
    homeStatus: homeStatus(ready),
  };
}
