// Quantity lists (CSV, TSV or TXT): splitting the text into rows, finding the columns, and
// merging the quantities into the Part Library's part job.
import { setMember } from "../job/document-shape.js";
import { normalizePartNumber } from "./library.js";
import { ensurePartJob } from "./part-job.js";
import { textOf, wholeQuantity } from "../values.js";

const PART_NUMBER_HEADINGS = new Set([
  "partnumber",
  "partno",
  "part",
  "itemnumber",
  "itemno",
  "item",
  "sku",
  "partid",
]);
const QUANTITY_HEADINGS = new Set(["qty", "quantity", "pieces", "piececount", "count"]);
const MATERIAL_HEADINGS = new Set(["material", "mat", "materialname"]);

function splitTabRows(text) {
  return text
    .split("\n")
    .filter((line) => line.length > 0)
    .map((line) => line.split("\t").map((cell) => cell.trim()));
}

function splitCommaRows(text) {
  const rows = [];
  let row = [];
  let cell = "";
  let quoted = false;
  const endCell = () => {
    row.push(cell.trim());
    cell = "";
  };
  const endRow = () => {
    endCell();
    if (row.some((value) => value !== "")) rows.push(row);
    row = [];
  };
  for (let i = 0; i < text.length; i += 1) {
    const char = text[i];
    if (quoted) {
      if (char === '"' && text[i + 1] === '"') {
        cell += '"';
        i += 1;
      } else if (char === '"') {
        quoted = false;
      } else {
        cell += char;
      }
    } else if (char === '"') {
      quoted = true;
    } else if (char === ",") {
      endCell();
    } else if (char === "\n") {
      endRow();
    } else {
      cell += char;
    }
  }
  endRow();
  return rows;
}

// The file's rows as lists of trimmed cells; the first line chooses tab or comma.
export function parseDelimitedRows(text) {
  const normalized = textOf(text).replace(/\r\n/g, "\n").replace(/\r/g, "\n").trim();
  if (normalized === "") return [];
  const firstLine = normalized.split("\n", 1)[0];
  const tabs = firstLine.split("\t").length - 1;
  const commas = firstLine.split(",").length - 1;
  return tabs >= commas ? splitTabRows(normalized) : splitCommaRows(normalized);
}

export function normalizedHeader(value) {
  return textOf(value)
    .trim()
    .toLowerCase()
    .replace(/[^a-z0-9]/g, "");
}

function findColumn(headings, accepted) {
  return headings.findIndex((heading) => accepted.has(heading));
}

// The quantity-list lines: {partNumber, quantity, material}, in file order.
export function parseProductionList(text) {
  return productionListFromRows(parseDelimitedRows(text));
}

// The same lines from a workbook's rows of cell text: its empty rows are left out and its
// cells trimmed, as a text file's are.
export function productionListFromSheet(sheetRows) {
  const rows = (sheetRows ?? [])
    .map((row) => (row ?? []).map((cell) => textOf(cell).trim()))
    .filter((row) => row.some((cell) => cell !== ""));
  return productionListFromRows(rows);
}

function productionListFromRows(rows) {
  if (rows.length === 0) return [];
  const headings = rows[0].map(normalizedHeader);
  let partColumn = findColumn(headings, PART_NUMBER_HEADINGS);
  let quantityColumn = findColumn(headings, QUANTITY_HEADINGS);
  let materialColumn = findColumn(headings, MATERIAL_HEADINGS);
  let start = 1;
  if (partColumn < 0 || quantityColumn < 0) {
    partColumn = 0;
    quantityColumn = 1;
    materialColumn = rows[0].length > 2 ? 2 : -1;
    start = 0;
  }
  const lines = [];
  for (const row of rows.slice(start)) {
    const line = {
      partNumber: textOf(row[partColumn]).trim(),
      quantity: wholeQuantity(row[quantityColumn]),
      material: materialColumn >= 0 ? textOf(row[materialColumn]).trim() : "",
    };
    if (line.partNumber !== "" || line.quantity > 0) lines.push(line);
  }
  return lines;
}

export const NO_LINES_NOTICE = "No part numbers and quantities were found in that file.";

// Merges the lines into the part job by normalized part number. Parts the list does not
// name keep their Job Qty. The caller empties the generated results, persists and redraws.
export function mergeProductionList(state, lines) {
  if (lines.length === 0) return { ok: false, matched: 0, notFound: 0, notice: NO_LINES_NOTICE };
  const quantities = ensurePartJob(state).quantities;
  const byNumber = new Map();
  for (const part of Array.isArray(state.partLibrary) ? state.partLibrary : []) {
    if (part) byNumber.set(normalizePartNumber(part.partNumber), part);
  }
  let matched = 0;
  let notFound = 0;
  for (const line of lines) {
    const part = byNumber.get(normalizePartNumber(line.partNumber));
    if (!part) {
      notFound += 1;
      continue;
    }
    const key = textOf(part.libraryKey);
    if (line.quantity > 0) setMember(quantities, key, line.quantity);
    else delete quantities[key];
    if (line.material !== "") part.material = line.material;
    matched += 1;
  }
  let notice = `Loaded quantities for ${matched} part(s).`;
  if (notFound > 0) notice += ` ${notFound} part number(s) were not found in the library.`;
  return { ok: true, matched, notFound, notice };
}

// Parses a picked file's text and merges it; `content` may be absent.
export function importProductionList(state, content) {
  return mergeProductionList(state, parseProductionList(textOf(content)));
}

// The file kinds read as text by the rules above; the others are workbooks.
export function isTextList(fileName) {
  return /\.(?:csv|tsv|txt)$/i.test(textOf(fileName));
}

export const IMPORT_TEMPLATE_NAME = "Kerfwise Part Library Import Example.csv";
export const IMPORT_TEMPLATE_TEXT =
  "Part Number,Quantity,Material\nPN-1001,12,Maple Plywood\nPN-1002,6,Maple Plywood\nPN-1003,24,MDF\n";
