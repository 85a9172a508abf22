// Pieces laid out on the sheets of their material instead of in rows. The page asks the
// native engine (`lay_out_sheets`) for one layout per material of each file group; the
// answers are kept with the package, and the package's layout, files, pictures and labels
// follow them. An answer counts only for the request it was made for, so a package laid out
// before the cut list changed no longer matches it.
import { materialByName } from "../cut-list.js";
import { fileSafe, fmt, pieceSizeText, textOf, truthy } from "../values.js";
import { filePrefix, materialName, uniqueFileName } from "../names.js";
import { lengthSetting } from "../length-reading.js";
import { sheetLeftovers } from "../stock/offcut-leftovers.js";
import { moreSheetsOf, offcutMinimum, pricedStock, stockSizes } from "../stock/stock-sizes.js";
import { dxfLayoutSettings, packageLayout, partNumber } from "./package-layout.js";
import { sheetCutFigures, sheetCutsOf } from "./sheet-cuts.js";

export const LAYING_OUT_NOTICE = "Laying out sheets…";
export const LAYOUT_CANCELLED_NOTICE = "Sheet layout cancelled. The package is as it was.";
export const NEEDS_DESKTOP_NOTICE =
  "Sheet layouts need the desktop program; the pieces were laid out in rows.";

// The time the engine may search, shared among the layouts of one package, so a large job's
// layouts and files stay within a few seconds.
const TIME_BUDGET_MS = 1000;
const SHORTEST_TIME_MS = 150;
// Sizes within this of each other count as equal when a piece is held against a sheet.
const FIT_TOLERANCE = 1e-9;

// Whether the package is laid out on sheets.
export function sheetLayoutsOn(settings) {
  return truthy(settings?.sheetLayouts);
}

// The saw's stages and the way its first cuts run, as the settings offer them.
export const SAW_STAGES = Object.freeze([2, 3, 0]);
export const FIRST_CUTS = Object.freeze(["length", "width", "either"]);

export function sheetLayoutSettings(settings = {}) {
  // A blank spacing or trim takes the default of the job's units, not the inch one.
  const options = {
    cuts: settings.layoutCuts === "guillotine" ? "guillotine" : "free",
    spacing: lengthSetting(settings, "layoutSpacing"),
    margin: lengthSetting(settings, "layoutMargin"),
    rotation: settings.layoutRotation === undefined ? true : truthy(settings.layoutRotation),
  };
  if (options.cuts === "guillotine") Object.assign(options, sawSettings(settings));
  return options;
}

// What a job asks of the saw. A job from before these settings asks nothing, so the engine's
// own defaults (three stages, either way) apply and its kept layouts still answer its requests.
function sawSettings(settings) {
  const saw = {};
  if (settings.layoutStages !== undefined) {
    const stages = Number(settings.layoutStages);
    saw.stages = SAW_STAGES.includes(stages) ? stages : 3;
  }
  if (settings.layoutFirstCut !== undefined) {
    const firstCut = settings.layoutFirstCut;
    saw.firstCut = FIRST_CUTS.includes(firstCut) ? firstCut : "either";
  }
  return saw;
}

// A material's first full sheet and all its stock sizes; a side that does not read as a
// positive number is null.
function sheetOf(state, material) {
  const record = materialByName(state, material);
  const sizes = stockSizes(record, state?.settings);
  return { record, width: sizes[0].width, length: sizes[0].length, sizes };
}

// The files' groups with their entries (piece, row, copy) in cut-list order.
function groupsOf(state, runs) {
  const unplaced = (pieces) => pieces.map(() => ({ x: 0, y: 0 }));
  return packageLayout(state, runs, unplaced).files;
}

// One request per material of each group: the group, the material, the rows' pieces (one
// entry per row, with its quantity) and what the engine is asked.
function unitsOf(state, groups) {
  const options = sheetLayoutSettings(state.settings);
  const units = [];
  for (const group of groups) {
    const byMaterial = new Map();
    for (const entry of group.placed) {
      const material = entry.piece.material;
      if (!byMaterial.has(material)) byMaterial.set(material, []);
      byMaterial.get(material).push(entry);
    }
    for (const [material, entries] of byMaterial) {
      const sheet = sheetOf(state, material);
      units.push({ group, material, entries, options, sheet, settings: state.settings });
    }
  }
  const timeLimitMs = Math.max(SHORTEST_TIME_MS, Math.floor(TIME_BUDGET_MS / units.length));
  for (const unit of units) unit.request = requestOf(unit, timeLimitMs);
  return units;
}

function requestOf(unit, timeLimitMs) {
  const grain = unit.sheet.record.grain === true;
  // One piece per row however its copies lie: the engine refuses two pieces of one id.
  const byRow = new Map();
  for (const entry of unit.entries) {
    const id = String(entry.row);
    const seen = byRow.get(id);
    if (seen) seen.quantity += 1;
    else {
      const { width, length } = entry.piece;
      byRow.set(id, { id, width, length, quantity: 1, grain });
    }
  }
  const pieces = [...byRow.values()];
  // With prices the engine looks for the cheapest mix; without, the least sheet area.
  const priced = pricedStock(unit.sheet.sizes);
  const sheets = unit.sheet.sizes.map(({ width, length, price }) =>
    priced && price !== null ? { width, length, price: price / 100 } : { width, length },
  );
  return {
    sheets,
    pieces,
    spacing: unit.options.spacing,
    margin: unit.options.margin,
    cuts: unit.options.cuts,
    rotation: unit.options.rotation,
    ...(unit.options.stages === undefined ? {} : { stages: unit.options.stages }),
    ...(unit.options.firstCut === undefined ? {} : { firstCut: unit.options.firstCut }),
    timeLimitMs,
  };
}

function sizeText(piece) {
  return `${pieceSizeText(piece, "width")} x ${pieceSizeText(piece, "length")}`;
}

function fits(piece, usable, turnable) {
  const { width, length } = piece;
  const upright = width <= usable.width + FIT_TOLERANCE && length <= usable.length + FIT_TOLERANCE;
  const turned = width <= usable.length + FIT_TOLERANCE && length <= usable.width + FIT_TOLERANCE;
  return upright || (turnable && turned);
}

export const NO_PACKAGE = "No package was made.";

// A reason the package cannot be laid out: `text` says why, `notice` is the text with what it
// means for the build; `row` (an index) and `keys` name the cells concerned, `material` a
// sheet size that does not read.
function refusal(text, place) {
  return { text, notice: `${text} ${NO_PACKAGE}`, ...place };
}

// Every reason the pieces cannot be laid out as asked (a sheet size that does not read, each
// row whose piece is larger than its sheet less the trim); none when they can.
function unitRefusals(unit) {
  const name = materialName(unit.material);
  const { record, sizes } = unit.sheet;
  const unread = sizes.findIndex((size) => size.width === null);
  if (unread >= 0) {
    const shown = (value) => textOf(value).trim() || "blank";
    const held = unread === 0 ? record : moreSheetsOf(record)[unread - 1];
    const which = unread === 0 ? "The sheet size" : `Sheet size ${unread + 1}`;
    const text =
      `${which} of ${name} cannot be read (${shown(held.width)} x ` +
      `${shown(held.length)}); set its width and length in Settings.`;
    const row = unit.entries[0].row;
    return [refusal(text, { material: unit.material, row, keys: ["material"] })];
  }
  const margin = unit.options.margin;
  // A piece is refused only when no size holds it; the message names the largest.
  const usables = sizes.map((size) => ({
    width: size.width - 2 * margin,
    length: size.length - 2 * margin,
  }));
  const usable = usables.reduce((a, b) => (b.width * b.length > a.width * a.length ? b : a));
  const turnable = unit.options.rotation && unit.request.pieces[0]?.grain !== true;
  const refusals = [];
  let lastRow = -1;
  for (const entry of unit.entries) {
    // The copies of one row follow each other and are all the same size.
    if (entry.row === lastRow) continue;
    if (usables.some((size) => fits(entry.piece, size, turnable))) continue;
    lastRow = entry.row;
    const part = entry.piece.part === "" ? "Part" : entry.piece.part;
    const text =
      `Row ${entry.row + 1} (${part} ${sizeText(entry.piece)}) does not fit on a ${name} ` +
      `sheet: the usable size is ${fmt(usable.width)} x ${fmt(usable.length)} after the ` +
      `${fmt(margin)} trim.`;
    refusals.push(refusal(text, { row: entry.row, keys: ["width", "length"] }));
  }
  return refusals;
}

// The requests for the package's layouts, or the notice of the first reason that refuses
// them with every reason (`refusals`, in grid order of the groups' materials).
export function sheetLayoutRequests(state, runs) {
  const units = unitsOf(state, groupsOf(state, runs));
  const refusals = units.flatMap(unitRefusals);
  if (refusals.length > 0) return { ok: false, notice: refusals[0].notice, refusals };
  return {
    ok: true,
    requests: units.map((unit) => ({
      group: unit.group.name,
      material: unit.material,
      request: unit.request,
    })),
  };
}

// What an answer is kept with: the request it answers.
export function requestBasis(request) {
  return JSON.stringify(request);
}

// The engine's answer kept with the package: its sheets and the request it was made for.
export function keptAnswer(request, answer) {
  return { basis: requestBasis(request), sheets: answer.sheets };
}

// A placement as the DXF draws it: the sheet's length along x, its width along y. A turned
// piece is drawn with its sides swapped, its label still giving its size as the cut list does.
function drawnPiece(piece, rotated) {
  if (!rotated) return piece;
  return {
    ...piece,
    width: piece.length,
    length: piece.width,
    widthFraction: piece.lengthFraction,
    lengthFraction: piece.widthFraction,
    sizeText: sizeText(piece),
  };
}

function finite(...values) {
  return values.every((value) => typeof value === "number" && Number.isFinite(value));
}

function isSheet(sheet) {
  return (
    sheet !== null &&
    typeof sheet === "object" &&
    finite(sheet.width, sheet.length) &&
    Array.isArray(sheet.placements)
  );
}

function isPlacement(p) {
  return p !== null && typeof p === "object" && finite(p.x, p.y);
}

// One unit's sheets with their placed entries; null when the answer does not place every
// entry of the unit exactly once.
function unitSheets(unit, kept) {
  const waiting = new Map();
  for (const entry of unit.entries) {
    const key = String(entry.row);
    if (!waiting.has(key)) waiting.set(key, []);
    waiting.get(key).push(entry);
  }
  const sheets = [];
  let placedCount = 0;
  // Offcuts offered with the request come before its sizes; each taken in the inventory's order.
  const offcuts = Array.isArray(kept.offcuts) ? kept.offcuts : [];
  const taken = new Map();
  const minimum = offcutMinimum(unit.sheet.record, unit.settings);
  for (const sheet of kept.sheets) {
    // Kept answers come back from job files too: anything but numbers lays nothing out.
    if (!isSheet(sheet)) return null;
    const placed = [];
    for (const p of sheet.placements) {
      if (!isPlacement(p)) return null;
      const entry = waiting.get(String(p.id))?.shift();
      if (!entry) return null;
      const rotated = p.rotated === true;
      const piece = drawnPiece(entry.piece, rotated);
      placed.push({ ...entry, piece, x: p.y, y: p.x, onSheet: true, rotated });
      placedCount += 1;
    }
    const laid = {
      material: unit.material,
      trim: unit.options.margin,
      // Pieces of a material with grain lie with their length along the sheet's length.
      grain: unit.sheet.record.grain === true,
      width: sheet.width,
      length: sheet.length,
      used: Number(sheet.usedAreaRatio) || 0,
      placed,
      ...sawCuts(sheet, unit.options.spacing),
    };
    const stock = Number.isInteger(sheet.stock) ? sheet.stock : 0;
    if (stock < offcuts.length) {
      const count = taken.get(stock) ?? 0;
      taken.set(stock, count + 1);
      laid.offcut = offcuts[stock].codes?.[count] ?? "";
    } else {
      laid.size = stock - offcuts.length;
    }
    if (minimum) laid.leftovers = sheetLeftovers(laid, minimum, unit.options.spacing);
    sheets.push(laid);
  }
  return placedCount === unit.entries.length ? sheets : null;
}

// A guillotine sheet's cuts for the saw (null with free cuts, or when the kept cuts do not
// read), their count and length, and the kerf that lies between alike cuts.
function sawCuts(sheet, spacing) {
  const cuts = sheetCutsOf(sheet);
  if (cuts === null) return { cuts: null };
  return { cuts, cutFigures: sheetCutFigures(sheet, cuts), spacing };
}

function sheetFileName(state, groupName, number, count) {
  return `${filePrefix(state)} - ${fileSafe(groupName)} - Sheet ${number} of ${count}.dxf`;
}

// What names a sheet on its labels and diagrams: its material and its number among its
// group's sheets ("White Melamine · Sheet 1 of 2"); with all materials in one group the
// number counts that group's sheets, as the file name does, and the line says so.
function sheetLabel(material, groupName, number, count, offcut) {
  const name = materialName(material);
  const group = groupName === name ? "" : `${groupName} `;
  const from = offcut === undefined ? "" : ` (offcut ${offcut})`;
  return `${name} · ${group}Sheet ${number} of ${count}${from}`;
}

// The package laid out on sheets from kept answers: every piece in cut-list order, one file
// per sheet ({ name, fileName, pieces, placed, sheet }), per group its sheets, and per piece
// the sheet it comes off and its part number. Null when the answers are not those of the
// package's requests now.
export function sheetPackageLayout(state, runs, kept) {
  const groups = groupsOf(state, runs);
  const units = unitsOf(state, groups);
  const usable = (Array.isArray(kept) ? kept : []).filter(
    (answer) => typeof answer?.basis === "string" && Array.isArray(answer.sheets),
  );
  const answers = new Map(usable.map((answer) => [answer.basis, answer]));
  const files = [];
  const groupSheets = [];
  const sheetOfEntry = new Map();
  const taken = [];
  const takenLower = new Set();
  for (const group of groups) {
    const sheets = [];
    for (const unit of units.filter((candidate) => candidate.group === group)) {
      const answer = answers.get(requestBasis(unit.request));
      const laid = answer ? unitSheets(unit, answer) : null;
      if (laid === null) return null;
      sheets.push(...laid);
    }
    sheets.forEach((sheet, index) => {
      const number = index + 1;
      // Names clash only when group names do after being made file-safe: checked by a set,
      // since a large job has hundreds of sheets.
      let fileName = sheetFileName(state, group.name, number, sheets.length);
      if (takenLower.has(fileName.toLowerCase())) fileName = uniqueFileName(fileName, taken);
      taken.push(fileName);
      takenLower.add(fileName.toLowerCase());
      const label = sheetLabel(sheet.material, group.name, number, sheets.length, sheet.offcut);
      for (const entry of sheet.placed) sheetOfEntry.set(`${entry.row}:${entry.copy}`, label);
      files.push({
        name: group.name,
        fileName,
        pieces: sheet.placed.map((entry) => entry.piece),
        placed: sheet.placed,
        sheet: { ...sheet, number, count: sheets.length, label },
      });
    });
    groupSheets.push({ name: group.name, pieces: group.pieces, sheets });
  }
  const entries = groups.flatMap((group) => group.placed);
  entries.sort((a, b) => a.row - b.row || a.copy - b.copy);
  return {
    pieces: entries.map((entry) => entry.piece),
    sheetLabels: entries.map((entry) => sheetOfEntry.get(`${entry.row}:${entry.copy}`)),
    partNumbers: entries.map(partNumber),
    layout: dxfLayoutSettings(state.settings),
    files,
    groups: groupSheets,
  };
}

// A group's sheets and the share of their area the pieces use, as a whole percentage.
export function sheetsUsed(sheets) {
  let sheetArea = 0;
  let usedArea = 0;
  for (const sheet of sheets) {
    const area = sheet.width * sheet.length;
    sheetArea += area;
    usedArea += area * sheet.used;
  }
  return {
    count: sheets.length,
    percent: sheetArea > 0 ? Math.round((usedArea / sheetArea) * 100) : 0,
  };
}

// What makes two sheets the same to cut: their size and every piece's name, size and place.
function sheetSignature(file) {
  const { width, length } = file.sheet;
  const pieces = file.placed.map(({ piece, x, y }) => [
    piece.part,
    piece.width,
    piece.length,
    x,
    y,
  ]);
  const cuts = file.sheet.cuts ?? null;
  const signature = [file.name, width, length, pieces, cuts];
  if (file.sheet.offcut !== undefined) signature.push(file.sheet.offcut);
  return JSON.stringify(signature);
}

// The sheet files with identical sheets of a group shown once: [{ file, numbers }], `numbers`
// the sheet numbers it stands for, in order.
export function distinctSheets(files) {
  const shown = new Map();
  for (const file of files) {
    const signature = sheetSignature(file);
    if (shown.has(signature)) shown.get(signature).numbers.push(file.sheet.number);
    else shown.set(signature, { file, numbers: [file.sheet.number] });
  }
  return [...shown.values()];
}

// "Sheet k of n · 87% used": the sheet and the share of it the pieces use.
export function sheetCaption(sheet) {
  return `${sheet.label} · ${Math.round(sheet.used * 100)}% used`;
}
