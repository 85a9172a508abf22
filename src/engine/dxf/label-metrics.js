// How both DXF forms size a label's text inside its rectangle.

// The width of one character as a share of the text height.
export const CHARACTER_WIDTH = 0.62;
// The first line (the part name) is drawn this much taller than the others.
export const FIRST_LINE_SCALE = 1.12;

// The smallest label height the fitting gives, in inches.
export const SMALLEST_FIT = 0.08;

// The margin between a rectangle's sides and its label: 8% of the smaller side, 0.25 to 0.75
// inches (`scale` 25.4 gives the same margins in millimetres).
export function labelInset(w, l, scale = 1) {
  return Math.min(0.75 * scale, Math.max(0.25 * scale, Math.min(w, l) * 0.08));
}
