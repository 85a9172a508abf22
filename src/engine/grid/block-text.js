// Tab-separated text between the grid and a spreadsheet program: reading a pasted block and
// writing the selected cells.
import { cellText, columnLabels, columns } from "../row-record.js";

// True when pasted text is a block (it holds a tab or a line feed) rather than one value.
export function isBlockText(text) {
  return text.includes("\t") || text.includes("\n");
}

// A cell the way spreadsheets quote it, from `at` (its opening quote): doubled quotes inside
// stand for one, and the closing quote ends the cell. Answers { value, end } with `end` just
// past the closing quote, or null when the text is not quoted that way (no closing quote, or
// text after it), so the cell is read as typed, quote and all: an inch mark stays in its cell.
function quotedCell(text, at) {
  let value = "";
  let from = at + 1;
  for (;;) {
    const quote = text.indexOf('"', from);
    if (quote === -1) return null;
    value += text.slice(from, quote);
    if (text[quote + 1] === '"') {
      value += '"';
      from = quote + 2;
      continue;
    }
    const next = text[quote + 1];
    if (next !== undefined && next !== "\t" && next !== "\n") return null;
    return { value, end: quote + 1 };
  }
}

// Lines without carriage returns, empty lines dropped, each split at tabs. A cell that a
// spreadsheet quoted (it holds a tab, a line break or a quote) is unquoted and keeps its tabs
// and line breaks; any other quotation mark is an ordinary character.
export function parseBlock(text) {
  const source = String(text).replace(/\r/g, "");
  const lines = [];
  let line = [];
  let at = 0;
  let empty = true;
  for (;;) {
    let value;
    const quoted = source[at] === '"' ? quotedCell(source, at) : null;
    if (quoted) {
      value = quoted.value;
      at = quoted.end;
      empty = false;
    } else {
      let end = at;
      while (end < source.length && source[end] !== "\t" && source[end] !== "\n") end += 1;
      value = source.slice(at, end);
      if (value !== "") empty = false;
      at = end;
    }
    line.push(value);
    const separator = source[at];
    at += 1;
    if (separator === "\t") {
      empty = false;
      continue;
    }
    if (!empty) lines.push(line);
    if (separator === undefined) return lines;
    line = [];
    empty = true;
  }
}

// The names a spreadsheet's header may give each column, as headerName writes them.
const COLUMN_NAMES = {
  part: ["part", "parts", "part name", "name", "description", "desc", "item", "piece", "label"],
  material: ["material", "materials", "mat", "matl", "mat l", "stock"],
  type: ["type", "part type", "kind", "category"],
  qty: ["qty", "quantity", "qnty", "count", "pcs", "pieces", "amount"],
  width: ["width", "w", "wide", "wid"],
  length: ["length", "l", "len", "long"],
  front: ["front", "front edge", "front eb", "eb front", "edge front"],
  back: ["back", "back edge", "back eb", "eb back", "edge back"],
  left: ["left", "left edge", "left eb", "eb left", "edge left"],
  right: ["right", "right edge", "right eb", "eb right", "edge right"],
  notes: ["notes", "note", "comment", "comments", "remarks", "remark", "memo"],
  // Named only while the grid shows a Cabinet column.
  cabinet: ["cabinet", "cabinets", "cab", "cabinet name", "cabinet no", "cabinet number", "box"],
};
const KEY_OF_NAME = new Map(
  Object.entries(COLUMN_NAMES).flatMap(([key, names]) => names.map((name) => [name, key])),
);

// A header cell as the names above are written: lower case, words of letters and digits,
// without a bracketed or trailing unit (Width (in), Length in., Width mm, Qty:).
function headerName(text) {
  return text
    .toLowerCase()
    .replace(/\([^)]*\)/g, " ")
    .replace(/[^a-z0-9]+/g, " ")
    .trim()
    .replace(/ (?:in|inch|inches|mm|millimetres|millimeters)$/, "");
}

// How a pasted block's first line places its values: { header: false } when it is data, or
// { header: true, targets, ignored } when its cells name the grid's columns: `targets[j]` is
// the grid column of value j (null when not pasted) and `ignored` the header texts not pasted.
// A header holds no digit, names at least two columns, none of them twice, and more of its
// cells name a column than not: a row of data (Back, Maple, Back, Left) is no header.
// `keys`: the grid's columns in order.
export function pasteColumns(block, keys = columns) {
  const first = block[0] ?? [];
  if (first.some((cell) => /\d/.test(cell))) return { header: false };
  const targets = [];
  const ignored = [];
  const taken = new Set();
  for (const cell of first) {
    const key = KEY_OF_NAME.get(headerName(cell));
    const col = key === undefined || !keys.includes(key) ? undefined : keys.indexOf(key);
    if (col !== undefined && taken.has(col)) return { header: false };
    if (col === undefined) {
      targets.push(null);
      if (cell.trim() !== "") ignored.push(cell.trim());
      continue;
    }
    taken.add(col);
    targets.push(col);
  }
  if (taken.size < 2 || taken.size <= ignored.length) return { header: false };
  return { header: true, targets, ignored };
}

// The notice after a paste whose first line named the columns.
export function headerPasteNotice({ targets, ignored }, labels = columnLabels) {
  const named = targets.filter((col) => col !== null).map((col) => labels[col]);
  const notPasted = ignored.length > 0 ? ` Not pasted: ${ignored.join(", ")}.` : "";
  return `Pasted from Excel by column names (${named.join(", ")}); the name line was not pasted.${notPasted}`;
}

// The selected cells, row by row from the top, as stored.
export function selectedMatrix(rows, rect, columns) {
  const matrix = [];
  for (let r = rect.firstRow; r <= rect.lastRow; r += 1) {
    const line = [];
    for (let c = rect.firstCol; c <= rect.lastCol; c += 1) line.push(cellText(rows[r], columns[c]));
    matrix.push(line);
  }
  return matrix;
}

// Cells joined by tabs, rows by line feeds, no line feed at the end.
export function blockText(matrix) {
  return matrix.map((line) => line.join("\t")).join("\n");
}
