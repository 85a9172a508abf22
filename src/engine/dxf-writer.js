// The cut-list DXF: every piece a closed rectangle of four LINEs on layer CUT, laid out in
// rows, with optional label TEXT on layer TEXT fitted inside it.
import { edgeText } from "./cut-list.js";
import { fmt, leadingWholeNumber, textOf, toNumber, truthy } from "./values.js";

const ROW_GAP = 3;
const CHARACTER_WIDTH = 0.62;

// A numeric setting read with toNumber; 0 gives the fallback, then held at the floor.
function numberSetting(value, fallback, floor = -Infinity) {
  const number = toNumber(value) || fallback;
  return Math.max(floor, number);
}

export function dxfLayoutSettings(settings = {}) {
  const perRow = leadingWholeNumber(settings.partsPerRow);
  return {
    spacing: numberSetting(settings.dxfSpacing, 2),
    partsPerRow: Math.max(1, perRow || 14),
    includeText: truthy(settings.includeDxfText),
    lineSpacing: numberSetting(settings.dxfLabelLineSpacing, 1.65, 1.25),
    maxHeight: numberSetting(settings.dxfLabelMax, 1.25, 0.35),
    minHeight: numberSetting(settings.dxfLabelMin, 0.22, 0.1),
  };
}

export function line(x1, y1, x2, y2) {
  return ["0", "LINE", "8", "CUT", "10", fmt(x1), "20", fmt(y1), "30", "0"]
    .concat(["11", fmt(x2), "21", fmt(y2), "31", "0"])
    .join("\n");
}

export function textEntity(text, x, y, height) {
  return ["0", "TEXT", "8", "TEXT", "10", fmt(x), "20", fmt(y), "30", "0"]
    .concat(["40", fmt(height), "1", dxfSafeText(text)])
    .join("\n");
}

// Line breaks become one space, braces go, anything outside printable ASCII goes, then trim.
export function dxfSafeText(value) {
  return textOf(value)
    .replace(/[\r\n]+/g, " ")
    .replace(/[{}]/g, "")
    .replace(/[^\x20-\x7e]/g, "")
    .trim();
}

// The text height that fits the lines into an available width W and height H.
export function fitTextHeight(lines, W, H, s, m, M) {
  const n = Math.max(1, ...lines.map((text) => text.length));
  const byRows = H / Math.max(1, lines.length * s);
  const byWidth = W / Math.max(1, n * CHARACTER_WIDTH);
  const thirdCap = Math.max(m, Math.min(W, H) / 3);
  return Math.max(0.08, Math.min(M, byRows, byWidth, thirdCap));
}

export function labelLines(piece) {
  const candidates = [
    piece.part === "" || piece.part === undefined ? "Part" : String(piece.part),
    `${fmt(piece.width)} x ${fmt(piece.length)}`,
    edgeText(piece),
    textOf(piece.notes),
  ];
  return candidates.filter((text) => text !== "");
}

// The TEXT entities of one piece's label at (x, y), or "" when it gets none.
export function dxfLabelEntities(piece, x, y, w, l, layout) {
  let lines = labelLines(piece);
  if (w <= 0 || l <= 0 || lines.length === 0) return "";
  const inset = Math.min(0.75, Math.max(0.25, Math.min(w, l) * 0.08));
  const s = layout.lineSpacing;
  const M = layout.maxHeight;
  const m = layout.minHeight;
  const W = Math.max(0.1, l - inset * 2);
  const H = Math.max(0.1, w - inset * 2);
  let h = fitTextHeight(lines, W, H, s, m, M);
  if (h < m && lines.length > 3) {
    lines = lines.slice(0, 3);
    h = fitTextHeight(lines, W, H, s, m, M);
  }
  h = Math.min(M, Math.max(m, h));
  const blockHeight = lines.length * h * s;
  let baseline = y + w / 2 + blockHeight / 2 - h;
  const entities = [];
  lines.forEach((text, index) => {
    const height = index === 0 ? Math.min(M, 1.12 * h) : h;
    entities.push(textEntity(text, x + inset, baseline, height));
    baseline -= h * s;
  });
  return entities.join("\n");
}

// Lower left corners of the pieces, rows stacking upwards from y = 0.
export function dxfLayout(pieces, layout) {
  const corners = [];
  let x = 0;
  let y = 0;
  let rowHeight = 0;
  let rowCount = 0;
  for (const piece of pieces) {
    if (rowCount >= layout.partsPerRow) {
      x = 0;
      y += rowHeight + layout.spacing + ROW_GAP;
      rowHeight = 0;
      rowCount = 0;
    }
    corners.push({ x, y });
    x += piece.length + layout.spacing;
    rowHeight = Math.max(rowHeight, piece.width);
    rowCount += 1;
  }
  return corners;
}

export function buildDxf(pieces, settings) {
  const layout = dxfLayoutSettings(settings);
  const corners = dxfLayout(pieces, layout);
  const parts = ["0\nSECTION\n2\nENTITIES"];
  pieces.forEach((piece, index) => {
    const { x, y } = corners[index];
    const w = piece.width;
    const l = piece.length;
    parts.push(line(x, y, x + l, y));
    parts.push(line(x + l, y, x + l, y + w));
    parts.push(line(x + l, y + w, x, y + w));
    parts.push(line(x, y + w, x, y));
    if (layout.includeText) {
      const label = dxfLabelEntities(piece, x, y, w, l, layout);
      if (label !== "") parts.push(label);
    }
  });
  parts.push("0\nENDSEC\n0\nEOF");
  return parts.join("\n") + "\n";
}
