// The cut list as a table for a spreadsheet file: the grid's columns by their labels, then
// every row that holds more than its material, cells as typed, so sizes keep their fractions and marks.
import { gridColumnLabels, gridColumns } from "./cabinets.js";
import { filePrefix } from "./names.js";
import { cellText, rowHasRealData } from "./row-record.js";

export function cutListTable(state) {
  const keys = gridColumns(state.settings);
  const table = [[...gridColumnLabels(state.settings)]];
  for (const row of (state.rows ?? []).filter(rowHasRealData))
    table.push(keys.map((key) => cellText(row, key)));
  return table;
}

export function cutListFileName(state, extension) {
  return `${filePrefix(state)} - Cut List.${extension}`;
}

export function partsListFileName(state) {
  return `${filePrefix(state)} - Parts List.csv`;
}

export function cuttingListFileName(state) {
  return `${filePrefix(state)} - Cutting List.csv`;
}
