// The cut-list DXF: every piece of a laid-out group a closed rectangle of four LINEs on layer
// CUT, with optional label TEXT on layer TEXT fitted inside it.
import {
  dxfLayoutSettings,
  firstLabelLine,
  labelLines,
  labelPartNumber,
  layOutInRows,
} from "../layout/package-layout.js";
import { sameLabelCells } from "../row-record.js";
import { fmt, textOf } from "../values.js";
import {
  CHARACTER_WIDTH,
  FIRST_LINE_SCALE,
  SMALLEST_FIT,
  labelInset,
  sheetTitlePlacement,
  sheetTitleText,
} from "./label-metrics.js";
import { LineJoiner } from "./line-joiner.js";
import { sawCutDrawing } from "../layout/sheet-cuts.js";

export function line(x1, y1, x2, y2) {
  return lineOfTexts(fmt(x1), fmt(y1), fmt(x2), fmt(y2));
}

// A LINE from coordinates already written as text.
function lineOfTexts(x1, y1, x2, y2) {
  return `0\nLINE\n8\nCUT\n10\n${x1}\n20\n${y1}\n30\n0\n11\n${x2}\n21\n${y2}\n31\n0`;
}

// A TEXT up to its x coordinate, and what follows that coordinate: pieces laid side by side
// share the rest of their labels' TEXTs.
const TEXT_HEAD = "0\nTEXT\n8\nTEXT\n10\n";
function textTail(safeText, y, height) {
  return `\n20\n${y}\n30\n0\n40\n${height}\n1\n${safeText}`;
}

// Printable ASCII without braces: the text most labels are, which only needs trimming.
const PLAIN_LABEL_TEXT = /^[\x20-\x7a|~]*$/;

// Line breaks become one space, braces go, anything outside printable ASCII goes, then trim.
export function dxfSafeText(value) {
  const text = textOf(value);
  if (PLAIN_LABEL_TEXT.test(text)) return text.trim();
  return text
    .replace(/[\r\n]+/g, " ")
    .replace(/[{}]/g, "")
    .replace(/[^\x20-\x7e]/g, "")
    .trim();
}

// The text height that fits the lines into an available width W and height H, never below
// `floor` (the smallest fit in the job's units).
export function fitTextHeight(lines, W, H, s, m, M, floor = SMALLEST_FIT) {
  let n = 1;
  for (const text of lines) n = Math.max(n, text.length);
  const byRows = H / Math.max(1, lines.length * s);
  const byWidth = W / Math.max(1, n * CHARACTER_WIDTH);
  const thirdCap = Math.max(m, Math.min(W, H) / 3);
  return Math.max(floor, Math.min(M, byRows, byWidth, thirdCap));
}

// How a piece's label fits its rectangle, wherever the rectangle lies: the cleaned lines, the
// inset, the text height and the heights as written; null when the piece gets no label.
// `number`: the part number that leads the label, if any.
function labelFit(piece, w, l, layout, number = "") {
  if (w <= 0 || l <= 0) return null;
  let lines = labelLines(piece, number);
  if (lines.length === 0) return null;
  const scale = layout.scale ?? 1;
  const inset = labelInset(w, l, scale);
  const s = layout.lineSpacing;
  const M = layout.maxHeight;
  const m = layout.minHeight;
  const W = Math.max(0.1 * scale, l - inset * 2);
  const H = Math.max(0.1 * scale, w - inset * 2);
  const floor = SMALLEST_FIT * scale;
  let h = fitTextHeight(lines, W, H, s, m, M, floor);
  if (h < m && lines.length > 3) {
    lines = lines.slice(0, 3);
    h = fitTextHeight(lines, W, H, s, m, M, floor);
  }
  h = Math.min(M, Math.max(m, h));
  return {
    texts: lines.map(dxfSafeText),
    inset,
    h,
    s,
    blockHeight: lines.length * h * s,
    // The first line is taller; the others share one height.
    firstHeight: fmt(Math.min(M, FIRST_LINE_SCALE * h)),
    height: fmt(h),
  };
}

// The first line's baseline of a fitted label in a rectangle at height y of width w.
function firstBaseline(fit, y, w) {
  return y + w / 2 + fit.blockHeight / 2 - fit.h;
}

// What follows the x coordinate in each TEXT of a fitted label in a rectangle at height y of
// width w: the pieces of one row laid side by side share them.
function labelTails(fit, y, w) {
  let baseline = firstBaseline(fit, y, w);
  const tails = [];
  for (let index = 0; index < fit.texts.length; index += 1) {
    if (index > 0) baseline -= fit.h * fit.s;
    const height = index === 0 ? fit.firstHeight : fit.height;
    tails.push(textTail(fit.texts[index], fmt(baseline), height));
  }
  return tails;
}

// The first line's tail alone, for a label that differs from the one before only there.
function firstTail(fit, y, w) {
  return textTail(fit.texts[0], fmt(firstBaseline(fit, y, w)), fit.firstHeight);
}

// The TEXT entities of a label from its tails, at x written as `left`.
function placedLabel(left, tails) {
  let entities = `${TEXT_HEAD}${left}${tails[0]}`;
  for (let index = 1; index < tails.length; index += 1) {
    entities += `\n${TEXT_HEAD}${left}${tails[index]}`;
  }
  return entities;
}

// Where the lines of a piece's label go: { text, x, y, height } each, as the TEXTs write them.
export function labelPlacement(piece, x, y, w, l, layout, number = "") {
  const fit = labelFit(piece, w, l, layout, number);
  if (fit === null) return [];
  let baseline = firstBaseline(fit, y, w);
  return fit.texts.map((text, index) => {
    if (index > 0) baseline -= fit.h * fit.s;
    const height = Number(index === 0 ? fit.firstHeight : fit.height);
    return { text, x: x + fit.inset, y: baseline, height };
  });
}

// The TEXT entities of one piece's label at (x, y), or "" when it gets none.
export function dxfLabelEntities(piece, x, y, w, l, layout, number = "") {
  const fit = labelFit(piece, w, l, layout, number);
  return fit === null ? "" : placedLabel(fmt(x + fit.inset), labelTails(fit, y, w));
}

// The four LINEs of a rectangle from its sides written as text, anticlockwise from the
// bottom left corner.
function rectangleLines(left, bottom, right, top) {
  return (
    `${lineOfTexts(left, bottom, right, bottom)}\n${lineOfTexts(right, bottom, right, top)}\n` +
    `${lineOfTexts(right, top, left, top)}\n${lineOfTexts(left, top, left, bottom)}`
  );
}

// A group's pieces in the usual rows, written.
export function buildDxf(pieces, settings) {
  const layout = dxfLayoutSettings(settings);
  const corners = layOutInRows(pieces, layout);
  return writeDxf(
    pieces.map((piece, index) => ({ piece, ...corners[index] })),
    layout,
  );
}

// A sheet's outline, its length along x, as four LINEs on its own layer.
function sheetOutlineLines(sheet) {
  const [right, top] = [fmt(sheet.length), fmt(sheet.width)];
  return rectangleLines("0", "0", right, top).replaceAll("\n8\nCUT\n", "\n8\nSHEET\n");
}

// The TEXT that names a sheet in its trim, or "" when it has none.
function sheetTitleEntity(sheet, layout) {
  const text = dxfSafeText(sheetTitleText(sheet));
  const title = sheetTitlePlacement(sheet, layout, text, (t) => t.length * CHARACTER_WIDTH);
  if (title === null) return "";
  return `${TEXT_HEAD}${fmt(title.x)}${textTail(title.text, fmt(title.y), fmt(title.height))}`;
}

// The DXF of laid-out pieces ({ piece, x, y } each) under the layout's label settings; with a
// `sheet` ({ width, length, label, trim }), the pieces lie on that sheet, whose outline comes
// first, named in its trim when labels are on.
export function writeDxf(placed, layout, sheet = null) {
  const out = new LineJoiner();
  out.add("0\nSECTION\n2\nENTITIES");
  if (sheet && layout.sheetOutline !== false) out.add(sheetOutlineLines(sheet));
  if (sheet && layout.includeText) {
    const title = sheetTitleEntity(sheet, layout);
    if (title !== "") out.add(title);
  }
  // What the piece before wrote that this one may share: the heights of its rectangle's sides
  // while it lies in the same layout row, and its label while it comes from the same row and
  // shows the same part number (none, in rows).
  let bottomY = null;
  let bottom = "";
  let topY = null;
  let top = "";
  let fitted = null;
  let fittedNumber = "";
  let fit = null;
  let tailsY = null;
  let tails = null;
  for (let index = 0; index < placed.length; index += 1) {
    const entry = placed[index];
    const { piece, x, y } = entry;
    const w = piece.width;
    const l = piece.length;
    if (y !== bottomY) {
      bottomY = y;
      bottom = fmt(y);
    }
    if (y + w !== topY) {
      topY = y + w;
      top = fmt(topY);
    }
    out.add(rectangleLines(fmt(x), bottom, fmt(x + l), top));
    if (!layout.includeText) continue;
    const number = labelPartNumber(entry);
    let renumbered = false;
    if (
      fitted === null ||
      !sameLabelCells(fitted, piece) ||
      number.length !== fittedNumber.length
    ) {
      fitted = piece;
      fittedNumber = number;
      fit = labelFit(piece, w, l, layout, number);
      tailsY = null;
    } else if (number !== fittedNumber && fit !== null) {
      // Another copy: a part number as long fits the same, and only the first line differs.
      fittedNumber = number;
      const texts = [dxfSafeText(firstLabelLine(piece, number)), ...fit.texts.slice(1)];
      fit = { ...fit, texts };
      renumbered = true;
    }
    if (fit === null) continue;
    if (y !== tailsY) {
      tailsY = y;
      tails = labelTails(fit, y, w);
    } else if (renumbered) {
      tails = [firstTail(fit, y, w), ...tails.slice(1)];
    }
    out.add(placedLabel(fmt(x + fit.inset), tails));
  }
  // A panel saw's cuts on a layer of their own, last, so the pieces' outlines read as before.
  for (const cut of sawCutDrawing(sheet)) {
    out.add(line(cut.x1, cut.y1, cut.x2, cut.y2).replace("\n8\nCUT\n", "\n8\nCUTS\n"));
  }
  out.add("0\nENDSEC\n0\nEOF");
  return out.text({ endWithBreak: true });
}
