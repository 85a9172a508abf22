// Cut-list rows, the pieces they expand into, the type presets and the shop statistics.
import { BLANK_ROW_COUNT, DEFAULT_SHEET, currentDefaultMaterial } from "./job/defaults.js";
import { cellText, columns, rowHasAnyText, rowWithMaterial } from "./row-record.js";
import { textOf, toNumber, truthy, wholeQuantity } from "./values.js";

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
  const quantity = wholeQuantity(qtyText);
  return quantity > 0 ? quantity : 1;
}

// What the statistics read from one row. Statistics run after every keystroke, so the facts
// are kept per row object together with the texts they were read from and read again as soon
// as any text differs: the figures always follow the rows, and an unchanged row costs eleven
// string comparisons instead of its number parsing.
const rowFactsCache = new WeakMap();

function readRowFacts(row, texts) {
  const width = toNumber(texts[columns.indexOf("width")]);
  const length = toNumber(texts[columns.indexOf("length")]);
  const yieldsPieces = texts.some((text) => text.trim() !== "") && width !== 0 && length !== 0;
  return {
    texts,
    yieldsPieces,
    width,
    length,
    quantity: pieceQuantity(texts[columns.indexOf("qty")]),
    edges: markedEdges(row).map((edge) => (edge.along === "length" ? length : width)),
  };
}

function sameTexts(row, texts) {
  for (let i = 0; i < columns.length; i += 1) {
    const value = row[columns[i]];
    if ((value === undefined || value === null ? "" : String(value)) !== texts[i]) return false;
  }
  return true;
}

function rowFacts(row) {
  const cached = row && typeof row === "object" ? rowFactsCache.get(row) : undefined;
  if (cached && sameTexts(row, cached.texts)) return cached;
  const facts = readRowFacts(
    row,
    columns.map((key) => cellText(row, key)),
  );
  if (row && typeof row === "object") rowFactsCache.set(row, facts);
  return facts;
}

// Rows that yield pieces, each with its numbers read once: the row, its width and length, its
// piece quantity and the lengths its marked edges band. Takes the document or its rows.
export function pieceRuns(stateOrRows) {
  const runs = [];
  for (const row of rowsOf(stateOrRows)) {
    const facts = rowFacts(row);
    if (!facts.yieldsPieces) continue;
    const { width, length, quantity, edges } = facts;
    runs.push({ row, width, length, quantity, edges });
  }
  return runs;
}

// One piece per unit of quantity, for rows whose width and length both read as non-zero.
// Takes the document or its rows.
export function expandedRows(stateOrRows) {
  const pieces = [];
  for (const { row, width, length, quantity } of pieceRuns(stateOrRows)) {
    for (let i = 0; i < quantity; i += 1) {
      const piece = {};
      for (const key of columns) piece[key] = cellText(row, key);
      piece.qty = "1";
      piece.width = width;
      piece.length = length;
      pieces.push(piece);
    }
  }
  return pieces;
}

// The first material of that exact name, or a default-size sheet under the given name.
export function materialByName(state, name) {
  const text = textOf(name);
  const materials = state?.settings?.materials;
  const found = Array.isArray(materials)
    ? materials.find((material) => material && String(material.name ?? "") === text)
    : undefined;
  return found ?? { name: text, ...DEFAULT_SHEET };
}

export function markedEdges(row) {
  return EDGES.filter((edge) => truthy(row?.[edge.key]));
}

export function edgeText(row) {
  const marked = markedEdges(row);
  if (marked.length === 0) return "";
  if (marked.length === EDGES.length) return "EB: All 4";
  return "EB: " + marked.map((edge) => edge.name).join(", ");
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

// Writes the type preset into row r. Returns the preset's notice, or "" when nothing applied.
export function applyPresetNoRender(state, r, type) {
  const row = state?.rows?.[r];
  const preset = presetFor(type, state?.settings);
  if (!row || !preset) return "";
  Object.assign(row, preset.cells);
  return preset.notice;
}

// Banding inches (front/back add the length, left/right the width) and edge passes.
export function edgeBandingTotals(pieces) {
  let inches = 0;
  let passes = 0;
  for (const piece of pieces) {
    for (const edge of markedEdges(piece)) {
      inches += piece[edge.along];
      passes += 1;
    }
  }
  return { inches, passes };
}

export function linearFeetText(inches, decimals) {
  return `${(inches / 12).toFixed(decimals)} LF`;
}

// Material display names in order of first appearance; an empty material is "Unspecified".
export function materialNames(pieces) {
  const names = [];
  for (const piece of pieces) {
    const name = piece.material === "" ? "Unspecified" : piece.material;
    if (!names.includes(name)) names.push(name);
  }
  return names;
}

function sheetAreaOf(material) {
  const width = toNumber(material.width);
  const length = toNumber(material.length);
  const area = width * length;
  return width > 0 && length > 0 && Number.isFinite(area) ? area : 0;
}

// Sheets per material text as the pieces hold it, each area sum rounded up to whole sheets.
// A material without a usable sheet size (a width or length reading 0 or less) counts 0
// sheets and is named in `materialsWithoutSheetSize` instead of dividing by zero.
export function sheetEstimate(state, pieces) {
  const areas = new Map();
  for (const piece of pieces) {
    areas.set(piece.material, (areas.get(piece.material) ?? 0) + piece.width * piece.length);
  }
  return sheetEstimateOfAreas(state, areas);
}

// The same estimate from the summed piece areas per material text, in first-appearance order.
function sheetEstimateOfAreas(state, areas) {
  const groups = [];
  const materialsWithoutSheetSize = [];
  let sheets = 0;
  for (const [material, area] of areas) {
    const sheetArea = sheetAreaOf(materialByName(state, material));
    const usable = sheetArea > 0;
    const groupSheets = usable ? Math.ceil(area / sheetArea) : 0;
    if (!usable) materialsWithoutSheetSize.push(material === "" ? "Unspecified" : material);
    groups.push({ material, area, sheetArea, sheets: groupSheets, usable });
    sheets += groupSheets;
  }
  return { sheets, groups, materialsWithoutSheetSize };
}

export function sheetSizeNotice(materialsWithoutSheetSize) {
  if (materialsWithoutSheetSize.length === 0) return "";
  return `No usable sheet size for ${materialsWithoutSheetSize.join(", ")}; set its width and length in Settings.`;
}

const STATUS_TEXTS = Object.freeze({
  production: {
    ready: ["Ready.", "The cut list has valid parts."],
    waiting: ["Needs parts.", "Enter or paste a cut list."],
  },
  home: {
    ready: ["Production is taking shape.", "Build CNC files when ready."],
    waiting: ["Ready when you are.", "Start a job or paste a cut list."],
  },
});

function statusBox(place, ready) {
  const [title, detail] = STATUS_TEXTS[place][ready ? "ready" : "waiting"];
  return { style: ready ? "ready" : "waiting", title, detail };
}

// Every figure of the production and home screens, recomputed from the rows. It runs after
// every keystroke, so it walks the rows once without building piece records; each piece still
// adds its own length, width and area in piece order, so every sum is the one the pieces give.
export function shopStatistics(state) {
  const counts = { doors: 0, shelves: 0, panels: 0, other: 0 };
  const materials = [];
  const seenMaterials = new Set();
  const areas = new Map();
  let pieces = 0;
  let inches = 0;
  let passes = 0;
  for (const { row, width, length, quantity, edges } of pieceRuns(state)) {
    const material = cellText(row, "material");
    const name = material === "" ? "Unspecified" : material;
    if (!seenMaterials.has(name)) {
      seenMaterials.add(name);
      materials.push(name);
    }
    const type = cellText(row, "type");
    const typeCount =
      type === "Door"
        ? "doors"
        : type === "Shelf"
          ? "shelves"
          : type === "Panel"
            ? "panels"
            : "other";
    let area = areas.get(material) ?? 0;
    for (let i = 0; i < quantity; i += 1) {
      for (const along of edges) inches += along;
      area += width * length;
    }
    areas.set(material, area);
    passes += edges.length * quantity;
    counts[typeCount] += quantity;
    pieces += quantity;
  }
  const estimate = sheetEstimateOfAreas(state, areas);
  const ready = pieces > 0;
  let dxfFiles = 0;
  if (ready) dxfFiles = truthy(state?.settings?.groupDxfByMaterial) ? materials.length : 1;
  return {
    pieces,
    materials,
    materialCount: materials.length,
    edgeInches: inches,
    edgeBanding: linearFeetText(inches, 1),
    edgePasses: passes,
    sheets: estimate.sheets,
    sheetGroups: estimate.groups,
    materialsWithoutSheetSize: estimate.materialsWithoutSheetSize,
    dxfFiles,
    ...counts,
    productionStatus: statusBox("production", ready),
    homeStatus: statusBox("home", ready),
  };
}
