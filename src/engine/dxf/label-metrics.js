// How both DXF forms size a label's text inside its rectangle.

// The width of one character as a share of the text height: the default form's one average.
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

// Where a sheet's DXF names its material and sheet: one line in the trim along the sheet's
// bottom edge, where no piece lies, as tall as 0.6 of the trim allows (up to the largest label
// height) and short enough for the sheet's length. `sheet`: { label, trim, length }; `widthOf`:
// a text's drawn width as a share of its height. Null when the trim is too narrow for a line
// of the smallest label height, or the text is empty.
export function sheetTitlePlacement(sheet, layout, text, widthOf) {
  const trim = Number(sheet.trim) || 0;
  const room = sheet.length - 2 * trim;
  const width = widthOf(text);
  if (text === "" || trim <= 0 || room <= 0 || width <= 0) return null;
  const height = Math.min(layout.maxHeight, 0.6 * trim, room / width);
  if (height < layout.minHeight) return null;
  return { text, x: trim, y: 0.2 * trim, height };
}

// A sheet's line as DXF text: the middle dot that parts material and sheet is not ASCII.
export function sheetTitleText(sheet) {
  return String(sheet.label ?? "").replaceAll(" · ", " - ");
}

// Per-character advances of a standard stroke font, for the CAM form, whose readers draw TEXT
// in such fonts. Taken from LibreCAD's standard.lff (Debian package librecad-data, "ISO 3098-2",
// /usr/share/librecad/fonts/standard.lff): glyphs on a cap height of 9 units; a glyph's advance
// is its largest x plus the letter spacing of 3; a space advances by the word spacing, 6.75.
// The last character of a line draws no spacing after it.
const FONT_HEIGHT = 9;
const LETTER_SPACING = 3;
const SPACE_ADVANCE = 6.75;
const ADVANCES = [
  [3, "!.:Ii|"],
  [3.5, ",;"],
  [4, "'()[]l"],
  [5, "1`j{}"],
  [6, "J^cfrt°"],
  [6.5, '"'],
  [7, "$+-/02356789<=>?CEFL\\abdeghknopqsuvxyz~±"],
  [8, "4BDGHKNOPRSTUZ"],
  [8.7, "*"],
  [9, "#&AMQVXYmw"],
  [10, "Ø"],
  [11, "%@W"],
  [14, "_"],
];
const ADVANCE_OF = new Map([[" ", SPACE_ADVANCE]]);
for (const [advance, characters] of ADVANCES) {
  for (const character of characters) ADVANCE_OF.set(character, advance);
}
// A character outside the table is taken as wide as the widest letter.
const UNKNOWN_ADVANCE = 11;

// The drawn width of a text, as a share of its height, in the stroke font above.
export function strokeTextWidth(text) {
  let units = 0;
  let last = "";
  for (const character of text) {
    units += ADVANCE_OF.get(character) ?? UNKNOWN_ADVANCE;
    last = character;
  }
  if (last !== "" && last !== " ") units -= LETTER_SPACING;
  return Math.max(0, units) / FONT_HEIGHT;
}
