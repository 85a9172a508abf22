// What a cutting diagram writes on each piece: the label lines the DXF places there, or, when
// those would be too small to read at the diagram's scale, the piece's part number alone, as
// large as the piece allows, with the whole label listed beside the sheet. Pure: no DOM.
import { CHARACTER_WIDTH, labelInset } from "../dxf/label-metrics.js";
import { labelLines } from "../layout/package-layout.js";

// The smallest text height a diagram shows as it is, in pixels of the diagram as drawn: below
// it letters run together on screen and on the printed page alike.
export const SMALLEST_READABLE_PX = 7;

// The label a piece shows on a diagram. `lines`: the placed lines of its DXF label ({ text, x,
// y, height } each, possibly none); `number`: its part number; `readable`: the smallest text
// height, in the drawing's units, that can be read at the diagram's scale. Answers
// { lines, listed }: `listed` ({ number, text }) when the part number stands in for the label.
export function diagramLabel(entry, lines, number, readable, layout) {
  const { piece } = entry;
  const sized = piece.width > 0 && piece.length > 0;
  const smallest = lines.reduce((least, line) => Math.min(least, line.height), Infinity);
  if (number === "" || !sized || smallest >= readable) return { lines, listed: null };
  return {
    lines: numberAlone(entry, number, readable, layout),
    listed: { number, text: labelLines(piece).join(" · ") },
  };
}

// The part number on its own line, left at the label's inset and centred on the piece's
// height: as tall as the piece's box allows, up to the larger of twice the largest label
// height and the readable one, so a thin strip's number reads at a glance.
function numberAlone({ piece, x, y }, number, readable, layout) {
  const w = piece.width;
  const l = piece.length;
  const scale = layout.scale ?? 1;
  const inset = labelInset(w, l, scale);
  const W = Math.max(0.1 * scale, l - inset * 2);
  const H = Math.max(0.1 * scale, w - inset * 2);
  const largest = Math.max(layout.maxHeight * 2, readable);
  const height = Math.min(largest, H, W / (number.length * CHARACTER_WIDTH));
  // Digits stand about 0.7 of the text height above their baseline.
  return [{ text: number, x: x + inset, y: y + w / 2 - height * 0.35, height }];
}
