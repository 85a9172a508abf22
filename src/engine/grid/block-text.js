// Tab-separated text between the grid and a spreadsheet program: reading a pasted block and
// writing the selected cells.
import { cellText } from "../row-record.js";

// True when pasted text is a block (it holds a tab or a line feed) rather than one value.
export function isBlockText(text) {
  return text.includes("\t") || text.includes("\n");
}

// Lines without carriage returns, empty lines dropped, each split at tabs. Quotation marks
// are ordinary characters: an inch mark stays in its cell.
export function parseBlock(text) {
  return String(text)
    .replace(/\r/g, "")
    .split("\n")
    .filter((line) => line !== "")
    .map((line) => line.split("\t"));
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
