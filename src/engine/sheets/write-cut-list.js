// The cut list and a sheet layout's parts list as spreadsheet files: an .xlsx workbook and CSV
// text, the grid's columns with every cell as typed.
import * as XLSX from "../../vendor/sheetjs/xlsx.mjs";
import { partNumber } from "../layout/package-layout.js";
import { cellText, columnLabels, columns } from "../row-record.js";
import { fmt, pieceSizeText, textOf } from "../values.js";
import { csvText } from "./csv.js";

// The columns written: the grid's, unless the caller names others (keys and their headings).
function columnsOf(options) {
  const keys = options.columns ?? columns;
  const labels = options.labels ?? (options.columns ? options.columns : columnLabels);
  return { keys, labels };
}

// The heading row and one row of cell text per row that holds text in a cell other than its
// material: the grid's blank rows, which carry the default material, are left out.
export function cutListTable(rows, options = {}) {
  const { keys, labels } = columnsOf(options);
  const body = (Array.isArray(rows) ? rows : [])
    .filter((row) => keys.some((key) => key !== "material" && cellText(row, key).trim() !== ""))
    .map((row) => keys.map((key) => cellText(row, key)));
  return [[...labels], ...body];
}

export function cutListCsv(rows, options = {}) {
  return csvText(cutListTable(rows, options));
}

// Every cell a text cell, so a size typed 23 1/2 stays 23 1/2 and nothing becomes a formula.
function textSheet(table) {
  const sheet = XLSX.utils.aoa_to_sheet(table.map((cells) => cells.map((cell) => String(cell))));
  const widths = table[0].map((_, c) =>
    Math.min(60, Math.max(6, ...table.map((cells) => String(cells[c] ?? "").length)) + 2),
  );
  sheet["!cols"] = widths.map((wch) => ({ wch }));
  return sheet;
}

// The cut list as the bytes of an .xlsx workbook with one sheet (`options.sheetName`, "Cut
// List" unless given).
export function writeCutListXlsx(rows, options = {}) {
  const workbook = XLSX.utils.book_new();
  const name = String(options.sheetName ?? "Cut List").slice(0, 31) || "Cut List";
  XLSX.utils.book_append_sheet(workbook, textSheet(cutListTable(rows, options)), name);
  const written = XLSX.write(workbook, { type: "array", bookType: "xlsx", compression: true });
  return new Uint8Array(written);
}

export const PARTS_LIST_HEADINGS = Object.freeze([
  "Sheet",
  "Part Number",
  "Part",
  "Size",
  "X",
  "Y",
  "Rotated",
]);

// The parts of a package laid out on sheets (as sheetPackageLayout gives it), sheet by sheet
// in the order of its files: the line naming the sheet, the part number its label carries, the
// part, its size as the cut list gives it, the corner where it lies on the sheet and whether
// it was turned.
export function partsListTable(layout) {
  const table = [[...PARTS_LIST_HEADINGS]];
  for (const file of layout?.files ?? []) {
    for (const entry of file.placed ?? []) {
      const piece = entry.piece ?? {};
      const size =
        piece.sizeText ?? `${pieceSizeText(piece, "width")} x ${pieceSizeText(piece, "length")}`;
      table.push([
        textOf(file.sheet?.label),
        partNumber(entry),
        textOf(piece.part),
        size,
        fmt(entry.x),
        fmt(entry.y),
        entry.rotated === true ? "Yes" : "No",
      ]);
    }
  }
  return table;
}

export function partsListCsv(layout) {
  return csvText(partsListTable(layout));
}
