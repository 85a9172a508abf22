// A cut list read from a spreadsheet file: finding its header line by the names the paste
// knows, the lines of data below it, and what the import says when it is done. The file's
// cells arrive as text, one list per sheet row; the rows are written as a paste writes them.
import { pasteColumns } from "./grid/block-text.js";
import { INCHES, MILLIMETRES, jobUnits } from "./units.js";

// A header stands among the first lines of a sheet (below a title, a date, a logo's row).
const HEADER_SEARCH = 30;

export const NO_HEADER_MESSAGE =
  "No cut list found in that file: none of its first lines names the columns (for example Part, Qty, Width, Length). Nothing was changed.";
export const NO_ROWS_MESSAGE =
  "That file names the cut list's columns but holds no rows below them. Nothing was changed.";

const isBlank = (cell) => String(cell ?? "").trim() === "";

// The unit a header cell names (Width (mm), Length in.), or null.
function headerUnit(text) {
  const name = String(text).toLowerCase();
  if (/\b(?:mm|millimet(?:re|er)s?)\b/.test(name)) return MILLIMETRES;
  if (/(?:\b(?:in|inch|inches)\b|")/.test(name)) return INCHES;
  return null;
}

// A bare number under a header of the other unit than the job's keeps that unit, so the grid
// reads it as typed in it ("610" under Width (mm) in an inch job is 610 mm).
function withUnit(value, unit, units) {
  const text = String(value ?? "").trim();
  if (unit === null || unit === units || !/^[+-]?(?:\d+\.?\d*|\.\d+)$/.test(text)) return text;
  return unit === MILLIMETRES ? `${text} mm` : `${text} in`;
}

// A line whose one value stands in its first cell while the header names several columns is
// a title across the sheet (a merged cell, "Kitchen Uppers"), not a part.
function isTitleLine(line, targets) {
  const filled = line.filter((cell) => !isBlank(cell));
  if (filled.length !== 1 || isBlank(line[0])) return false;
  return targets.filter((col) => col !== null).length > 1;
}

// The import of one sheet's lines (`lines`: [[cell text]]) into the grid's columns `keys`,
// in the job's `settings`: { block, targets, ignored, skipped } ready for the paste's writer,
// or { message } when the sheet holds no cut list. `skipped` counts the empty and title lines
// left out below the header.
export function cutListFromLines(lines, keys, settings) {
  const searched = Math.min(lines.length, HEADER_SEARCH);
  let at = -1;
  let placed = null;
  for (let i = 0; i < searched; i += 1) {
    const line = (lines[i] ?? []).map((cell) => String(cell ?? "").trim());
    if (line.every(isBlank)) continue;
    const found = pasteColumns([line], keys);
    if (found.header) {
      at = i;
      placed = found;
      break;
    }
  }
  if (placed === null) return { message: NO_HEADER_MESSAGE };
  const header = lines[at];
  const units = jobUnits(settings);
  const unitOf = placed.targets.map((col, j) =>
    col === null || !["width", "length"].includes(keys[col]) ? null : headerUnit(header[j]),
  );
  const block = [];
  let skipped = 0;
  for (const line of lines.slice(at + 1)) {
    const used = placed.targets.map((col, j) => (col === null ? "" : String(line[j] ?? "")));
    if (used.every(isBlank) || isTitleLine(line, placed.targets)) {
      skipped += 1;
      continue;
    }
    // A line that ends early leaves the cells after it to the type's preset, as a paste does.
    const cells = line.slice(0, placed.targets.length).map((cell) => String(cell ?? ""));
    block.push(cells.map((cell, j) => withUnit(cell, unitOf[j], units)));
  }
  if (block.length === 0) return { message: NO_ROWS_MESSAGE };
  return { block, targets: placed.targets, ignored: placed.ignored, skipped };
}

// What the import says: how many rows came in, and the file's columns it did not use.
export function importNotice({ block, ignored, skipped }, fileName, replaced) {
  const count = block.length;
  const rows = `${count} ${count === 1 ? "row" : "rows"}`;
  const how = replaced ? "replaced the cut list" : "added to the cut list";
  const parts = [`Imported ${rows} from ${fileName}; ${how}.`];
  if (ignored.length > 0) parts.push(`Columns not used: ${ignored.join(", ")}.`);
  if (skipped > 0)
    parts.push(`${skipped} empty or title ${skipped === 1 ? "line" : "lines"} skipped.`);
  return parts.join(" ");
}
