// The cut-list row record: eleven text members in grid column order.
import { textOf } from "./values.js";

export const columns = Object.freeze([
  "part",
  "material",
  "type",
  "qty",
  "width",
  "length",
  "front",
  "back",
  "left",
  "right",
  "notes",
]);

export const columnLabels = Object.freeze([
  "Part",
  "Material",
  "Type",
  "Qty",
  "Width",
  "Length",
  "Front",
  "Back",
  "Left",
  "Right",
  "Notes",
]);

export function rowWithMaterial(material) {
  const row = {};
  for (const key of columns) row[key] = key === "material" ? material : "";
  return row;
}

// Whether two pieces hold the same cells that make up their labels (name, size, material,
// edges, notes): the pieces of one row, which follow one another, share theirs. Read by name,
// not through a list of names, since this runs for every piece of a package.
export function sameLabelCells(a, b) {
  return (
    a.part === b.part &&
    a.width === b.width &&
    a.length === b.length &&
    a.widthFraction === b.widthFraction &&
    a.lengthFraction === b.lengthFraction &&
    a.material === b.material &&
    a.front === b.front &&
    a.back === b.back &&
    a.left === b.left &&
    a.right === b.right &&
    a.notes === b.notes &&
    a.cabinet === b.cabinet
  );
}

// One cell of a row as text; a missing cell reads as empty.
export function cellText(row, key) {
  return textOf(row?.[key]);
}

// True when any cell other than material holds non-blank text.
export function rowHasRealData(row) {
  return columns.some((key) => key !== "material" && cellText(row, key).trim() !== "");
}

// True when any cell, material included, holds non-blank text.
export function rowHasAnyText(row) {
  for (const key of columns) {
    if (cellText(row, key).trim() !== "") return true;
  }
  return false;
}
