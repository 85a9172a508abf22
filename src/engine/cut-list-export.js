// What the export writes: the rows of the cut list that hold more than their material, the
// grid's columns by their labels, and the names of the exported files.
import { gridColumnLabels, gridColumns } from "./cabinets.js";
import { filePrefix } from "./names.js";
import { rowHasRealData } from "./row-record.js";

export function exportedRows(state) {
  return (state.rows ?? []).filter(rowHasRealData);
}

// The columns a written cut list has: the grid's, the Cabinet column first while it shows.
export function exportColumns(settings) {
  return { columns: gridColumns(settings), labels: gridColumnLabels(settings) };
}

export function cutListFileName(state, extension) {
  return `${filePrefix(state)} - Cut List.${extension}`;
}

export function partsListFileName(state) {
  return `${filePrefix(state)} - Parts List.csv`;
}
