// Marks a grid cell whose number is not read as typed, with a tooltip saying how it is read.
// The grid calls it when it draws a cell and after each edit of one.
import { fractionsOn, numberColumns, numberReading } from "../engine/number-reading.js";

// The class and tooltip for a cell of `key` holding `text`: { misread, title }.
export function cellReading(key, text, settings) {
  const kind = numberColumns[key];
  if (!kind) return { misread: false, title: "" };
  const reading = numberReading(text, { kind, fractions: fractionsOn(settings) });
  return { misread: !reading.whole, title: reading.note };
}

// Applies the reading to a drawn cell control.
export function markCellReading(control, key, settings) {
  const { misread, title } = cellReading(key, control.value, settings);
  control.classList.toggle("misread", misread);
  if (misread) control.title = title;
  else control.removeAttribute("title");
}
