// Lay out first, then write: the package's pieces grouped into files and placed on the plane,
// each with the cut-list row and the copy of that row it came from. The DXF writers write
// from this layout, the pictures draw it and a click on a piece finds its row through it.
import { firstPartNumber } from "../cabinets.js";
import { edgeText, pieceRuns } from "../cut-list.js";
import { dxfFileName, materialName, uniqueFileName } from "../names.js";
import { lengthSetting } from "../length-reading.js";
import { jobUnits, unitSystem } from "../units.js";
import { leadingWholeNumber, pieceSizeText, textOf, toNumber, truthy } from "../values.js";

// Between rows, on top of the spacing between pieces, in inches (scaled for millimetres).
const ROW_GAP = 3;

// A numeric setting read with toNumber; 0 gives the fallback, then held at the floor.
function numberSetting(value, fallback, floor = -Infinity) {
  const number = toNumber(value) || fallback;
  return Math.max(floor, number);
}

// The settings of the DXF layout and of its labels. Lengths are in the job's units, read as
// the grid reads a size, with that unit's defaults; `scale` sizes the built-in lengths set in
// inches (1 for inches, 25.4 for millimetres).
export function dxfLayoutSettings(settings = {}) {
  const perRow = leadingWholeNumber(settings.partsPerRow);
  const units = jobUnits(settings);
  const scale = unitSystem(units).scale;
  return {
    spacing: lengthSetting(settings, "dxfSpacing"),
    partsPerRow: Math.max(1, perRow || 14),
    includeText: truthy(settings.includeDxfText),
    lineSpacing: numberSetting(settings.dxfLabelLineSpacing, 1.65, 1.25),
    maxHeight: lengthSetting(settings, "dxfLabelMax"),
    minHeight: lengthSetting(settings, "dxfLabelMin"),
    units,
    scale,
    sheetOutline: sheetOutlineSetting(settings),
  };
}

// Whether a sheet's DXF draws the sheet's outline, in the DXF form the settings choose; a
// document from before the setting takes the form's default.
export function sheetOutlineSetting(settings = {}) {
  if (truthy(settings.dxfForCam)) return truthy(settings.drawSheetOutlineForCam ?? false);
  return truthy(settings.drawSheetOutline ?? true);
}

// The setting that holds the sheet outline's switch in the DXF form the settings choose.
export function sheetOutlineKey(settings = {}) {
  return truthy(settings.dxfForCam) ? "drawSheetOutlineForCam" : "drawSheetOutline";
}

// A piece's part number: its row's number in the cut list and, for a row of several pieces,
// which copy it is ("12-2"); "" for a piece that does not know its row. Rows count from
// `numberFrom` when the settings start the numbering elsewhere than at 1.
export function partNumber({ row, copy, copies, numberFrom = 1 }) {
  if (row === undefined) return "";
  const number = row + numberFrom;
  return copies > 1 ? `${number}-${copy + 1}` : String(number);
}

// The part number a placed piece's label shows: only pieces laid out on sheets carry one, so
// the rows form's files keep every byte they had.
export function labelPartNumber(entry) {
  return entry.onSheet ? partNumber(entry) : "";
}

// The first line of a piece's label: its name ("Part" when it has none), after its part number
// when it shows one.
export function firstLabelLine(piece, number = "") {
  const name = piece.part === "" || piece.part === undefined ? "Part" : String(piece.part);
  return number === "" ? name : `${number} ${name}`;
}

// The lines a piece's label says, before any is left out to fit.
export function labelLines(piece, number = "") {
  const candidates = [
    firstLabelLine(piece, number),
    textOf(piece.cabinet),
    // A piece turned on its sheet still gives its size as the cut list does.
    piece.sizeText ?? `${pieceSizeText(piece, "width")} x ${pieceSizeText(piece, "length")}`,
    edgeText(piece),
    textOf(piece.notes),
  ];
  return candidates.filter((text) => text !== "");
}

// The usual layout of one group: pieces left to right, `partsPerRow` to a row, rows stacking
// upwards from y = 0. Answers the lower left corner of each piece, in order.
export function layOutInRows(pieces, layout) {
  const corners = [];
  let x = 0;
  let y = 0;
  let rowHeight = 0;
  let rowCount = 0;
  for (const piece of pieces) {
    if (rowCount >= layout.partsPerRow) {
      x = 0;
      y += rowHeight + layout.spacing + ROW_GAP * (layout.scale ?? 1);
      rowHeight = 0;
      rowCount = 0;
    }
    corners.push({ x, y });
    x += piece.length + layout.spacing;
    rowHeight = Math.max(rowHeight, piece.width);
    rowCount += 1;
  }
  return corners;
}

// One group's pieces placed: { piece, x, y, row, copy } each, x and y its lower left corner
// (length along x, width along y), `row` its index in the cut list, `copy` which unit of the
// row's quantity it is, `copies` how many the row makes.
function placeGroup(name, entries, layout, layOutGroup) {
  const pieces = entries.map((entry) => entry.piece);
  const corners = layOutGroup(pieces, layout, name);
  return entries.map((entry, index) => ({ ...entry, ...corners[index] }));
}

// The pieces of the cut list, one per unit of quantity, with where each came from.
function pieceEntries(state, runs) {
  const rowIndex = new Map((state.rows ?? []).map((row, index) => [row, index]));
  const numberFrom = firstPartNumber(state.settings);
  const entries = [];
  for (const { row, piece, quantity } of runs) {
    const index = rowIndex.get(row);
    for (let copy = 0; copy < quantity; copy += 1) {
      const entry = { piece: { ...piece }, row: index, copy, copies: quantity };
      if (numberFrom !== 1) entry.numberFrom = numberFrom;
      entries.push(entry);
    }
  }
  return entries;
}

// Groups of items (pieces, or entries holding one): one per material in order of first
// appearance (an empty material is "Unspecified"), or one "All Materials" group when grouping
// is off. Answers [{ name, items }].
function groupByMaterial(state, items, pieceOf) {
  if (!truthy(state.settings?.groupDxfByMaterial)) {
    return [{ name: "All Materials", items: [...items] }];
  }
  const groups = new Map();
  for (const item of items) {
    const name = materialName(pieceOf(item).material);
    if (!groups.has(name)) groups.set(name, { name, items: [] });
    groups.get(name).items.push(item);
  }
  return [...groups.values()];
}

// The package's groups of pieces: [{ name, pieces }].
export function packageGroups(state, pieces) {
  return groupByMaterial(state, pieces, (piece) => piece).map(({ name, items }) => ({
    name,
    pieces: items,
  }));
}

// The package laid out: every piece in cut-list order, and per DXF file its group's name,
// file name, pieces and placed pieces. `layOutGroup(pieces, layout, groupName)` answers the
// corners of one group's pieces; the usual rows unless another layout is asked for.
export function packageLayout(state, runs = pieceRuns(state), layOutGroup = layOutInRows) {
  const entries = pieceEntries(state, runs);
  const layout = dxfLayoutSettings(state.settings);
  const files = [];
  const taken = [];
  for (const { name, items } of groupByMaterial(state, entries, (entry) => entry.piece)) {
    const fileName = uniqueFileName(dxfFileName(state, name), taken);
    taken.push(fileName);
    files.push({
      name,
      fileName,
      pieces: items.map((entry) => entry.piece),
      placed: placeGroup(name, items, layout, layOutGroup),
    });
  }
  return { pieces: entries.map((entry) => entry.piece), layout, files };
}
