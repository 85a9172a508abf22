// Marks the grid cells of a row that would not build as typed, with a tooltip giving the
// reason "Build CNC Files" names, and the rows the build panel names while it is open. The
// grid calls it when it draws a line and after each edit.
import { rowDoubts } from "../engine/doubtful-rows.js";

// The build panel's rows: row object → [{ keys, title (or null) }].
let buildStops = new Map();

export function markBuildStops(marks) {
  buildStops = marks;
}

function addTitle(marks, key, title) {
  const before = marks.get(key);
  marks.set(key, before ? `${before} ${title}` : title);
}

// The tooltip of each doubtful cell of a row, by column key.
export function rowMarks(row, settings) {
  const marks = new Map();
  for (const doubt of rowDoubts(row, { settings })) {
    for (const key of doubt.keys) addTitle(marks, key, doubt.title);
  }
  return marks;
}

// The cells of a row the build panel names, by column key, with the reason it gives them
// ("" when the cell's own mark says it already); null when it names none of them.
export function rowStops(row) {
  const stops = buildStops.get(row);
  if (!stops) return null;
  const marks = new Map();
  for (const stop of stops) {
    for (const key of stop.keys) {
      if (stop.title) addTitle(marks, key, stop.title);
      else if (!marks.has(key)) marks.set(key, "");
    }
  }
  return marks;
}

// Applies a cell's mark (its tooltip, or undefined for none) to its drawn control, and the
// build panel's (its reason, "" or undefined for none).
export function markCell(control, title, stop) {
  control.classList.toggle("misread", title !== undefined);
  control.classList.toggle("build-stop", stop !== undefined);
  const text = [title, stop].filter(Boolean).join(" ");
  if (text) control.title = text;
  else control.removeAttribute("title");
}
