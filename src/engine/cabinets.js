// Parts grouped by cabinet: the optional Cabinet column of the grid, the order labels are
// printed in, the report's parts per cabinet and where part numbering starts. With the
// setting off none of this shows and every output keeps its bytes.
import { cellText, columnLabels, columns, sameLabelCells } from "./row-record.js";
import { textOf, truthy } from "./values.js";

export const CABINET = "cabinet";
export const CABINET_LABEL = "Cabinet";
export const NO_CABINET = "No cabinet";

export const LABEL_ORDERS = Object.freeze([
  { value: "cut list", label: "Cut list order" },
  { value: "sheet", label: "By sheet" },
  { value: "cabinet", label: "By cabinet" },
]);

const withCabinet = Object.freeze([CABINET, ...columns]);
const withCabinetLabels = Object.freeze([CABINET_LABEL, ...columnLabels]);

export function cabinetsOn(settings) {
  return truthy(settings?.groupByCabinet);
}

// The grid's columns in order: the Cabinet column stands first, between # and Part.
export function gridColumns(settings) {
  return cabinetsOn(settings) ? withCabinet : columns;
}

export function gridColumnLabels(settings) {
  return cabinetsOn(settings) ? withCabinetLabels : columnLabels;
}

// The cabinet a row's pieces carry: only while grouping by cabinet, and only when typed.
export function rowCabinet(row, settings) {
  if (!cabinetsOn(settings)) return "";
  return cellText(row, CABINET).trim();
}

// The number the first row's part number takes: a whole number of 1 or more, else 1.
export function firstPartNumber(settings) {
  const text = textOf(settings?.firstPartNumber).trim();
  if (!/^\d+$/.test(text)) return 1;
  const number = Number(text);
  return number >= 1 && Number.isSafeInteger(number) ? number : 1;
}

export function labelOrder(settings) {
  const order = textOf(settings?.labelOrder);
  if (order === "cabinet" && !cabinetsOn(settings)) return "cut list";
  return LABEL_ORDERS.some((choice) => choice.value === order) ? order : "cut list";
}

const collator = new Intl.Collator("en", { numeric: true, sensitivity: "base" });

// Cabinet names compared as a shop reads them (B2 before B10); parts of no cabinet go last.
export function compareCabinets(a, b) {
  if (a === b) return 0;
  if (a === "") return 1;
  if (b === "") return -1;
  return collator.compare(a, b) || (a < b ? -1 : 1);
}

// The cabinets of a list of pieces in the order compareCabinets gives, each with its pieces in
// cut-list order: [{ name, pieces }], `name` "" for the pieces of no cabinet.
export function piecesByCabinet(pieces) {
  const groups = new Map();
  for (const piece of pieces) {
    const name = textOf(piece.cabinet);
    if (!groups.has(name)) groups.set(name, []);
    groups.get(name).push(piece);
  }
  return [...groups.entries()]
    .sort(([a], [b]) => compareCabinets(a, b))
    .map(([name, items]) => ({ name, pieces: items }));
}

// Indexes 0..count-1 in the order the labels print: `keyOf(i)` gives what is sorted on
// ({ cabinet, sheet } with `sheet` the place of the piece's sheet in the package, or null).
// Pieces that tie keep their cut-list order.
export function labelSequence(count, keyOf, order) {
  const indexes = Array.from({ length: count }, (_, i) => i);
  if (order === "cut list") return indexes;
  const keys = indexes.map(keyOf);
  const bySheet = (a, b) => (keys[a].sheet ?? Infinity) - (keys[b].sheet ?? Infinity);
  const byCabinet = (a, b) => compareCabinets(keys[a].cabinet, keys[b].cabinet);
  const compare =
    order === "cabinet"
      ? (a, b) => byCabinet(a, b) || bySheet(a, b) || a - b
      : (a, b) => bySheet(a, b) || a - b;
  return indexes.sort(compare);
}

// The report's lines of parts per cabinet: per cabinet its name and piece count, then one line
// per row of it (the part's name, size and how many).
export function cabinetReportLines(pieces, sizeOf) {
  const lines = ["", "Parts by Cabinet"];
  for (const { name, pieces: items } of piecesByCabinet(pieces)) {
    lines.push(`${name === "" ? NO_CABINET : name}: ${items.length} pieces`);
    // Pieces of one row follow each other and are alike: one line says how many.
    let run = null;
    for (const piece of items) {
      if (run && sameLabelCells(run.piece, piece)) {
        run.count += 1;
        continue;
      }
      run = { piece, count: 1 };
      lines.push(run);
    }
  }
  return lines.map((line) => (typeof line === "string" ? line : runLine(line, sizeOf)));
}

function runLine({ piece, count }, sizeOf) {
  const part = piece.part === "" ? "Part" : piece.part;
  const material = piece.material === "" ? "" : `, ${piece.material}`;
  return `  ${count} x ${part}, ${sizeOf(piece)}${material}`;
}
