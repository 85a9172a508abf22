// Marks the grid cells of a row that would not build as typed, with a tooltip giving the
// reason "Build CNC Files" names. The grid calls it when it draws a line and after each edit.
import { rowDoubts } from "../engine/doubtful-rows.js";

// The tooltip of each doubtful cell of a row, by column key.
export function rowMarks(row, settings) {
  const marks = new Map();
  for (const doubt of rowDoubts(row, { settings })) {
    for (const key of doubt.keys) {
      const before = marks.get(key);
      marks.set(key, before ? `${before} ${doubt.title}` : doubt.title);
    }
  }
  return marks;
}

// Applies a cell's mark (its tooltip, or undefined for none) to its drawn control.
export function markCell(control, title) {
  control.classList.toggle("misread", title !== undefined);
  if (title !== undefined) control.title = title;
  else control.removeAttribute("title");
}
