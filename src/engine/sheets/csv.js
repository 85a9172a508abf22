// CSV as spreadsheet programs read and write it. Kept apart from the workbook writer so the
// package's own CSV files do not load the spreadsheet library.
import { textOf } from "../values.js";

// A cell as a CSV reader takes it back whole: quoted when it holds a comma, a quote, a line
// break or surrounding white space, its quotes doubled.
export function csvCell(value) {
  const text = textOf(value);
  return /[",\r\n]|^\s|\s$/.test(text) ? `"${text.replace(/"/g, '""')}"` : text;
}

// Lines end in CR LF, as spreadsheet programs write CSV; the byte-order mark tells them the
// text is UTF-8.
export function csvText(table) {
  return `\uFEFF${table.map((cells) => cells.map(csvCell).join(",")).join("\r\n")}\r\n`;
}
