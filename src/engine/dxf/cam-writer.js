// The cut-list DXF in the form CAM programs take without clean-up: a file that declares
// the job's units (inches or millimetres), names its layers with colours, draws every piece as
// one closed POLYLINE and keeps each label inside its rectangle. Same layout and label lines
// as the default form.
import { sawCutDrawing } from "../layout/sheet-cuts.js";
import {
  dxfLayoutSettings,
  labelLines,
  labelPartNumber,
  layOutInRows,
} from "../layout/package-layout.js";
import { unitSystem } from "../units.js";
import { fmt } from "../values.js";
import { camText } from "./cam-text.js";
import {
  CHARACTER_WIDTH,
  FIRST_LINE_SCALE,
  labelInset,
  sheetTitlePlacement,
  sheetTitleText,
  strokeTextWidth,
} from "./label-metrics.js";

// Layer colours (DXF colour numbers): cutting lines blue, label text red, so neither vanishes
// on a white or a black background.
export const CAM_LAYERS = Object.freeze([
  { name: "0", colour: 7 },
  { name: "CUT", colour: 5 },
  { name: "TEXT", colour: 1 },
]);

function pairs(...items) {
  return items.join("\n");
}

function point(x, y) {
  return pairs("10", fmt(x), "20", fmt(y), "30", "0");
}

// $INSUNITS 1 and $MEASUREMENT 0 for inches; 4 and 1 for millimetres.
function header(extents, units) {
  return pairs(
    "0",
    "SECTION",
    "2",
    "HEADER",
    "9",
    "$ACADVER",
    "1",
    // R2007: the file's text is UTF-8, so labels keep their ° ± Ø and accented letters.
    "AC1021",
    "9",
    "$INSUNITS",
    "70",
    String(units.insunits),
    "9",
    "$MEASUREMENT",
    "70",
    String(units.measurement),
    "9",
    "$EXTMIN",
    point(extents.minX, extents.minY),
    "9",
    "$EXTMAX",
    point(extents.maxX, extents.maxY),
    "0",
    "ENDSEC",
  );
}

// From R13 on, tables and their entries carry handles and subclass markers; the entities carry
// none, so numbering the tables' from 1 cannot collide.
function handles() {
  let next = 1;
  return () => (next++).toString(16).toUpperCase();
}

// A table names itself before its handle; an entry gives its handle first, then its flags
// before its name, so a reader that skips the pair after the entry's type still finds the name.
function table(handle, name, entries) {
  const head = pairs("0", "TABLE", "2", name, "5", handle(), "100", "AcDbSymbolTable");
  return pairs(head, "70", String(entries.length), ...entries, "0", "ENDTAB");
}

function entry(handle, type, subclass, name, ...rest) {
  const head = pairs("0", type, "5", handle(), "100", "AcDbSymbolTableRecord", "100", subclass);
  return pairs(head, "70", "0", "2", name, ...rest);
}

// The layer of a sheet's outline, grey, written only into files that draw a sheet: an aid,
// not plotted (some CAM programs cut it all the same, which is why it is drawn only on request).
const SHEET_LAYER = Object.freeze({ name: "SHEET", colour: 8, plotted: false });

// The layer of a panel saw's cuts, written only into files of sheets that carry them: off
// (a negative colour number) and not plotted, so a CAM program that honours the layer state
// does not machine them; magenta when turned on.
export const SAW_CUTS_LAYER = Object.freeze({ name: "CUTS", colour: -6, plotted: false });

const CONTINUOUS = Object.freeze(["3", "Solid line", "72", "65", "73", "0", "40", "0"]);
const STANDARD = Object.freeze(["40", "0", "41", "1", "50", "0", "71", "0", "42", "0.2"]);
const STANDARD_FONT = Object.freeze(["3", "txt", "4", ""]);

function tables(withSheet, withCuts) {
  const handle = handles();
  const linetypes = table(handle, "LTYPE", [
    entry(handle, "LTYPE", "AcDbLinetypeTableRecord", "CONTINUOUS", ...CONTINUOUS),
  ]);
  const layers = table(
    handle,
    "LAYER",
    [...CAM_LAYERS, ...(withSheet ? [SHEET_LAYER] : []), ...(withCuts ? [SAW_CUTS_LAYER] : [])].map(
      (layer) =>
        entry(
          handle,
          "LAYER",
          "AcDbLayerTableRecord",
          layer.name,
          "62",
          String(layer.colour),
          "6",
          "CONTINUOUS",
          ...(layer.plotted === false ? ["290", "0"] : []),
        ),
    ),
  );
  const styles = table(handle, "STYLE", [
    entry(handle, "STYLE", "AcDbTextStyleTableRecord", "STANDARD", ...STANDARD, ...STANDARD_FONT),
  ]);
  return pairs("0", "SECTION", "2", "TABLES", linetypes, layers, styles, "0", "ENDSEC");
}

// One closed POLYLINE on CUT: the corners in the default form's order (bottom left, bottom
// right, top right, top left), closed by flag 70 = 1.
export function rectanglePolyline(x, y, w, l, layer = "CUT") {
  const corners = [
    [x, y],
    [x + l, y],
    [x + l, y + w],
    [x, y + w],
  ];
  const vertices = corners.map(([cx, cy]) => pairs("0", "VERTEX", "8", layer, point(cx, cy)));
  return pairs(
    "0",
    "POLYLINE",
    "8",
    layer,
    "66",
    "1",
    point(0, 0),
    "70",
    "1",
    ...vertices,
    "0",
    "SEQEND",
    "8",
    layer,
  );
}

// `rotation`: degrees counter-clockwise, written only when the text is turned.
function camTextEntity(text, x, y, height, rotation = 0) {
  const entity = pairs("0", "TEXT", "8", "TEXT", point(x, y), "40", fmt(height), "1", text);
  return rotation === 0 ? entity : pairs(entity, "50", fmt(rotation));
}

// The largest height at which every line fits the box, the first line drawn 1.12 times as
// tall (up to the largest height): by each line's width in a stroke font, by the block's
// height, and the default form's cap of a third of the box's smaller side. `widths` are the
// lines' drawn widths as shares of their height; a line narrower than one average character
// counts as one.
export function camFitHeight(widths, W, H, layout) {
  const { lineSpacing: s, maxHeight: M, minHeight: m } = layout;
  const [first, ...rest] = widths.map((width) => Math.max(CHARACTER_WIDTH, width));
  const limits = [
    M,
    W / (first * FIRST_LINE_SCALE),
    H / (FIRST_LINE_SCALE + rest.length * s),
    Math.max(m, Math.min(W, H) / 3),
  ];
  for (const width of rest) limits.push(W / width);
  return Math.min(...limits);
}

// The lines that fit the box at the smallest height or above, and their height: lines leave
// from the end; none fit when even the first does not.
function fittedLines(lines, W, H, layout) {
  let kept = lines;
  while (kept.length > 0) {
    const h = camFitHeight(
      kept.map((line) => strokeTextWidth(line.shown)),
      W,
      H,
      layout,
    );
    if (h >= layout.minHeight) return { lines: kept, h };
    kept = kept.slice(0, -1);
  }
  return { lines: [], h: 0 };
}

// The label of one piece: lines leave from the end (notes, banding, size) while even the
// smallest height does not fit, and the whole label goes when the part name alone does not
// (the piece is too small for a label), leaving the part number `number` alone when it has
// one and that fits. A piece taller than wide has its label turned to run up along it.
// Answers the placed lines, { text, x, y, height, rotation } each, all inside the rectangle.
export function camLabel(piece, x, y, w, l, layout, number = "") {
  if (w <= 0 || l <= 0) return [];
  const inset = labelInset(w, l, layout.scale ?? 1);
  const turned = w > l;
  // The box along the lines and across them.
  const W = (turned ? w : l) - inset * 2;
  const H = (turned ? l : w) - inset * 2;
  if (W <= 0 || H <= 0) return [];
  let { lines, h } = fittedLines(labelLines(piece, number).map(camText), W, H, layout);
  if (lines.length === 0 && number !== "") {
    ({ lines, h } = fittedLines([camText(number)], W, H, layout));
  }
  if (lines.length === 0) return [];
  const s = layout.lineSpacing;
  const firstHeight = Math.min(layout.maxHeight, FIRST_LINE_SCALE * h);
  // The block from the top of the first line to the baseline of the last, centred in the box.
  const block = firstHeight + (lines.length - 1) * h * s;
  // Turned a quarter left, a line's top faces -x, so the lines follow one another towards +x.
  let baseline = turned ? x + l / 2 - block / 2 + firstHeight : y + w / 2 + block / 2 - firstHeight;
  return lines.map((line, index) => {
    const placed = {
      text: line.text,
      x: turned ? baseline : x + inset,
      y: turned ? y + inset : baseline,
      height: index === 0 ? firstHeight : h,
      rotation: turned ? 90 : 0,
    };
    baseline += turned ? h * s : -h * s;
    return placed;
  });
}

function extentsOf(placed) {
  if (placed.length === 0) return { minX: 0, minY: 0, maxX: 0, maxY: 0 };
  const extents = { minX: Infinity, minY: Infinity, maxX: -Infinity, maxY: -Infinity };
  placed.forEach(({ piece, x, y }) => {
    // Negative sizes draw left of or below the corner.
    for (const px of [x, x + piece.length]) {
      extents.minX = Math.min(extents.minX, px);
      extents.maxX = Math.max(extents.maxX, px);
    }
    for (const py of [y, y + piece.width]) {
      extents.minY = Math.min(extents.minY, py);
      extents.maxY = Math.max(extents.maxY, py);
    }
  });
  return extents;
}

// A group's pieces in the usual rows, written.
export function buildCamDxf(pieces, settings) {
  const layout = dxfLayoutSettings(settings);
  const corners = layOutInRows(pieces, layout);
  return writeCamDxf(
    pieces.map((piece, index) => ({ piece, ...corners[index] })),
    layout,
  );
}

// The CAM form of laid-out pieces ({ piece, x, y } each) under the layout's label settings;
// with a `sheet` ({ width, length, label, trim }), the pieces lie on that sheet, whose outline
// comes first on the layer SHEET, named in its trim when labels are on.
export function writeCamDxf(placed, layout, sheet = null) {
  const units = unitSystem(layout.units ?? "in");
  const extents = extentsOf(placed);
  const sawCuts = sawCutDrawing(sheet);
  if (sheet) {
    extents.minX = Math.min(extents.minX, 0);
    extents.minY = Math.min(extents.minY, 0);
    extents.maxX = Math.max(extents.maxX, sheet.length);
    extents.maxY = Math.max(extents.maxY, sheet.width);
  }
  const parts = [
    header(extents, units),
    tables(sheet !== null && layout.sheetOutline === true, sawCuts.length > 0),
    pairs("0", "SECTION", "2", "ENTITIES"),
  ];
  // CAM programs cut every layer whatever its state, so the outline is drawn only when asked.
  const outline = sheet !== null && layout.sheetOutline === true;
  if (outline) parts.push(rectanglePolyline(0, 0, sheet.width, sheet.length, "SHEET"));
  if (sheet && layout.includeText) {
    // The sheet named in its trim, which lies inside the sheet and so inside the extents.
    const named = camText(sheetTitleText(sheet));
    const title = sheetTitlePlacement(sheet, layout, named.text, () =>
      strokeTextWidth(named.shown),
    );
    if (title) parts.push(camTextEntity(title.text, title.x, title.y, title.height));
  }
  placed.forEach((entry) => {
    const { piece, x, y } = entry;
    parts.push(rectanglePolyline(x, y, piece.width, piece.length));
    if (!layout.includeText) return;
    const number = labelPartNumber(entry);
    for (const line of camLabel(piece, x, y, piece.width, piece.length, layout, number)) {
      parts.push(camTextEntity(line.text, line.x, line.y, line.height, line.rotation));
    }
  });
  // The saw's cuts last, on their own layer, which starts off.
  for (const cut of sawCuts) {
    parts.push(
      pairs(
        "0",
        "LINE",
        "8",
        "CUTS",
        point(cut.x1, cut.y1),
        "11",
        fmt(cut.x2),
        "21",
        fmt(cut.y2),
        "31",
        "0",
      ),
    );
  }
  parts.push(pairs("0", "ENDSEC", "0", "EOF"));
  return parts.join("\n") + "\n";
}
