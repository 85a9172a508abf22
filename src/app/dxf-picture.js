// The picture of a cut-list DXF as SVG markup, drawn from the package's layout, or read from
// the DXF text when the page did not lay it out: every shape, the label texts, the extents as
// a dashed frame, and per piece a group with a hit area that a click can name. DXF's Y axis
// points up and SVG's down, so every Y is negated. Pure: no DOM.
import { cutListPieces, readDxfShapes, shapeExtents } from "../engine/dxf/shapes-reader.js";
import { SMALLEST_READABLE_PX, diagramLabel } from "../engine/labels/diagram-labels.js";
import { labelPartNumber } from "../engine/layout/package-layout.js";
import { sawCutLines, sheetCutLines, sheetPieceNumber } from "../engine/layout/sheet-cuts.js";
import { fmt } from "../engine/values.js";
import { html } from "./markup.js";
import { cutListMarkup } from "./sheet-cuts-markup.js";

// Past this many texts the labels are left out: the picture stays quick with a huge package.
export const MAX_PICTURE_TEXTS = 4000;

// A DXF text longer than this (a few thousand pieces) is drawn only when asked for: reading
// it takes seconds, which a screen that opens by itself should not cost.
export const DRAW_ON_REQUEST_LENGTH = 2_000_000;

// The card of a large file before it is drawn: its name and a button that draws it.
export function undrawnCardMarkup(fileName) {
  return html`<div class="dxf-preview" data-file="${fileName}">
    <div class="dxf-preview-head">
      <div class="file-details"><strong>${fileName}</strong><span class="caption">A large file: its picture is drawn when asked for.</span></div>
      <button type="button" class="btn small" data-draw-picture>Draw Preview</button>
    </div>
  </div>`;
}

// A picture coordinate to four decimals, with no "-0".
export function n(value) {
  const rounded = Math.round(value * 10000) / 10000;
  return Object.is(rounded, -0) ? 0 : rounded;
}

function arcTo(r, largeArc, counterClockwise, x, y) {
  // Counter-clockwise in DXF stays counter-clockwise on screen once Y is negated: sweep 0.
  return `A ${n(r)} ${n(r)} 0 ${largeArc ? 1 : 0} ${counterClockwise ? 0 : 1} ${n(x)} ${n(-y)}`;
}

function polylinePath(shape) {
  const points = shape.points.filter((p) => Number.isFinite(p.x) && Number.isFinite(p.y));
  if (points.length === 0) return "";
  const parts = [`M ${n(points[0].x)} ${n(-points[0].y)}`];
  const segments = shape.closed ? points.length : points.length - 1;
  for (let i = 0; i < segments; i += 1) {
    const from = points[i];
    const to = points[(i + 1) % points.length];
    const bulge = Number.isFinite(from.bulge) ? from.bulge : 0;
    const chord = Math.hypot(to.x - from.x, to.y - from.y);
    if (bulge === 0 || chord === 0) {
      parts.push(`L ${n(to.x)} ${n(-to.y)}`);
    } else {
      const angle = 4 * Math.atan(Math.abs(bulge));
      const radius = chord / (2 * Math.sin(angle / 2));
      parts.push(arcTo(radius, angle > Math.PI, bulge > 0, to.x, to.y));
    }
  }
  if (shape.closed) parts.push("Z");
  return parts.join(" ");
}

function arcPath(shape) {
  const point = (degrees) => {
    const t = (degrees * Math.PI) / 180;
    return [shape.cx + shape.r * Math.cos(t), shape.cy + shape.r * Math.sin(t)];
  };
  let sweep = (((shape.end - shape.start) % 360) + 360) % 360;
  if (sweep === 0) sweep = 360;
  if (sweep === 360) return circlePath(shape);
  const [x1, y1] = point(shape.start);
  const [x2, y2] = point(shape.start + sweep);
  return `M ${n(x1)} ${n(-y1)} ${arcTo(shape.r, sweep > 180, true, x2, y2)}`;
}

function circlePath(shape) {
  const { cx, cy, r } = shape;
  return (
    `M ${n(cx + r)} ${n(-cy)} ${arcTo(r, false, true, cx - r, cy)} ` +
    `${arcTo(r, false, true, cx + r, cy)} Z`
  );
}

function shapePath(shape) {
  switch (shape.kind) {
    case "line":
      return `M ${n(shape.x1)} ${n(-shape.y1)} L ${n(shape.x2)} ${n(-shape.y2)}`;
    case "polyline":
      return polylinePath(shape);
    case "circle":
      return circlePath(shape);
    case "arc":
      return arcPath(shape);
    default:
      return "";
  }
}

function outlines(shapes, dot) {
  const d = shapes
    .map(shapePath)
    .filter((part) => part !== "")
    .join(" ");
  const points = shapes
    .filter((shape) => shape.kind === "point")
    .map(
      (p) => html`<circle class="dxf-point" cx="${n(p.x)}" cy="${n(-p.y)}" r="${n(dot)}"></circle>`,
    );
  return html`${d === "" ? "" : html`<path class="dxf-lines" d="${d}"></path>`}${points}`;
}

function texts(shapes, budget) {
  const drawn = [];
  for (const shape of shapes) {
    if (shape.kind !== "text" || shape.text === "" || budget.left <= 0) continue;
    budget.left -= 1;
    const x = n(shape.x);
    const y = n(-shape.y);
    const turn = shape.rotation ? html` transform="rotate(${n(-shape.rotation)} ${x} ${y})"` : "";
    const hanging = shape.hanging ? html` dominant-baseline="hanging"` : "";
    drawn.push(
      html`<text class="dxf-text" x="${x}" y="${y}" font-size="${n(shape.height)}"${turn}${hanging}>${shape.text}</text>`,
    );
  }
  return drawn;
}

export function viewBoxOf(extents) {
  const width = extents.maxX - extents.minX;
  const height = extents.maxY - extents.minY;
  const margin = Math.max(width, height, 1) * 0.03;
  return {
    x: n(extents.minX - margin),
    y: n(-extents.maxY - margin),
    width: n(width + 2 * margin),
    height: n(height + 2 * margin),
  };
}

// Draws shapes, grouped per piece ({ x, y, length, width, shapes, grain?, title? }) with what
// no piece holds drawn loose; `grain` is the path of a piece's grain mark, `title` the text a
// pointer resting on it shows. Answers { pieces, extents, notDrawn, textsLeftOut, viewBox, svg }.
// With a `sheet` ({ width, length }), the pieces lie on it: the sheet is the frame, its waste
// shaded around them.
function picture({ shapes, pieces, extents, notDrawn, sheet = null, overlay = "" }) {
  const box = viewBoxOf(extents);
  const dot = Math.max(box.width, box.height) * 0.004;
  const budget = { left: MAX_PICTURE_TEXTS };
  const inPieces = new Set(pieces.flatMap((piece) => piece.shapes));
  const loose = shapes.filter((shape) => !inPieces.has(shape));
  const hit = sheet ? "dxf-hit sheet-piece" : "dxf-hit";
  const groups = pieces.map(
    (piece, index) =>
      html`<g class="dxf-piece" data-piece="${index}">${piece.title ? html`<title>${piece.title}</title>` : ""}<rect class="${hit}" x="${n(piece.x)}" y="${n(-(piece.y + piece.width))}" width="${n(piece.length)}" height="${n(piece.width)}"></rect>${piece.grain ? html`<path class="grain-mark" d="${piece.grain}"></path>` : ""}${outlines(piece.shapes, dot)}${texts(piece.shapes, budget)}</g>`,
  );
  const textCount = shapes.filter((shape) => shape.kind === "text" && shape.text !== "");
  const frameClass = sheet ? "sheet-waste" : "dxf-extents";
  const svg = html`<svg class="dxf-picture" xmlns="http://www.w3.org/2000/svg" viewBox="${box.x} ${box.y} ${box.width} ${box.height}" preserveAspectRatio="xMidYMid meet"><rect class="${frameClass}" x="${n(extents.minX)}" y="${n(-extents.maxY)}" width="${n(extents.maxX - extents.minX)}" height="${n(extents.maxY - extents.minY)}"></rect>${leftoversMarkup(sheet)}${groups}<g class="dxf-loose">${outlines(loose, dot)}${texts(loose, budget)}</g>${overlay}</svg>`;
  return {
    pieces,
    extents,
    notDrawn,
    textsLeftOut: Math.max(0, textCount.length - MAX_PICTURE_TEXTS),
    viewBox: box,
    svg,
  };
}

// The leftovers a sheet puts back as offcuts, drawn under its pieces.
function leftoversMarkup(sheet) {
  const leftovers = Array.isArray(sheet?.leftovers) ? sheet.leftovers : [];
  return leftovers.map(
    (rect) =>
      html`<rect class="sheet-leftover" x="${n(rect.x)}" y="${n(-(rect.y + rect.width))}" width="${n(rect.length)}" height="${n(rect.width)}"><title>${`Offcut ${fmt(rect.width)} x ${fmt(rect.length)}`}</title></rect>`,
  );
}

const NO_EXTENTS = { minX: 0, minY: 0, maxX: 0, maxY: 0 };

// Reads a cut-list DXF text and draws it; its pieces are the cut-list rectangles. For a DXF
// the page did not lay out itself (a package kept from an earlier job file).
export function dxfPicture(text) {
  const read = readDxfShapes(text);
  return picture({
    shapes: read.shapes,
    pieces: cutListPieces(read.shapes),
    extents: read.extents ?? NO_EXTENTS,
    notDrawn: read.notDrawn,
  });
}

// The grain mark of a piece whose material has grain: three lines along its length, at a
// quarter, half and three quarters of its width, drawn light under the label.
function grainMarkPath({ piece, x, y }) {
  const l = Math.abs(piece.length);
  const w = Math.abs(piece.width);
  const left = Math.min(x, x + piece.length);
  const bottom = Math.min(y, y + piece.width);
  const end = Math.min(l, w) * 0.08;
  return [0.25, 0.5, 0.75]
    .map((share) => {
      const at = n(-(bottom + w * share));
      return `M ${n(left + end)} ${at} L ${n(left + l - end)} ${at}`;
    })
    .join(" ");
}

// A point of the engine's frame (x across the sheet's width, y along its length) in the
// picture's, whose x runs along the length and whose y is negated.
function onPicture([x, y]) {
  return { x: n(y), y: n(-x) };
}

// Where a cut's number stands: by the start of its line, outside the kerf, on the side away
// from what the cut takes off (above a line along the length, left of one across it).
function cutLabelPlace(cut, start, end, kerf, size) {
  if (cut.along === "length") {
    return {
      x: n(Math.min(start.x, end.x) + size * 0.3),
      y: n(start.y - kerf - size * 0.2),
      anchor: "start",
    };
  }
  return { x: n(start.x - size * 0.2), y: n(Math.min(start.y, end.y) + size * 1.1), anchor: "end" };
}

// A sheet's saw cuts over its pieces: each cut as the kerf it takes, a hairline at its edge
// so a thin kerf still shows, and its number by its start; alike cuts each with their own.
function cutsOverlay(sheet) {
  const size = n(Math.max(sheet.width, sheet.length) * 0.014);
  const kerf = sheet.spacing ?? 0;
  const drawn = sawCutLines(sheet.cuts, kerf).map((line) => {
    const cut = sheet.cuts[line.index];
    const start = onPicture(line.from);
    const end = onPicture(line.to);
    // The kerf lies on the far side of the line from what the cut takes off.
    const [dx, dy] = cut.along === "length" ? [0, -kerf] : [kerf, 0];
    const band = `M ${start.x} ${start.y} L ${end.x} ${end.y} L ${n(end.x + dx)} ${n(end.y + dy)} L ${n(start.x + dx)} ${n(start.y + dy)} Z`;
    const label = cutLabelPlace(cut, start, end, kerf, size);
    const stage = `sheet-cut stage-${Math.min(cut.stage, 4)}`;
    return html`<g class="${stage}" data-cut="${line.number}"><path class="sheet-cut-kerf" d="${band}"></path><path class="sheet-cut-line" d="M ${start.x} ${start.y} L ${end.x} ${end.y}"></path><text class="sheet-cut-number" x="${label.x}" y="${label.y}" font-size="${size}" text-anchor="${label.anchor}">${line.number}</text></g>`;
  });
  return html`<g class="sheet-cuts">${drawn}</g>`;
}

// Draws laid-out pieces ({ piece, x, y } each) as the DXF writers write them: each piece's
// rectangle and the label lines `labelsOf(placed, number)` answers ({ text, x, y, height }
// each) for the part number `numberOf(placed)`.
// With a `sheet` ({ width, length, grain }), the pieces are drawn on it (a cutting diagram): a
// label too small to read at the diagram's scale gives way to the part number alone, listed
// in `listed` ({ number, text } each) with the label's whole text, and the pieces of a
// material with grain carry its mark. `layout`: the DXF layout settings (label sizes).
export function layoutPicture(
  placed,
  labelsOf,
  sheet = null,
  { numberOf = labelPartNumber, layout = null } = {},
) {
  const shapes = [];
  const listed = [];
  const extents = sheet ? { minX: 0, minY: 0, maxX: sheet.length, maxY: sheet.width } : null;
  const readable = extents ? readableHeight(viewBoxOf(extents)) : 0;
  const pieces = placed.map((entry) => {
    const { piece, x, y } = entry;
    const corners = [
      { x, y },
      { x: x + piece.length, y },
      { x: x + piece.length, y: y + piece.width },
      { x, y: y + piece.width },
    ];
    const own = [{ kind: "polyline", closed: true, points: corners }];
    const number = numberOf(entry);
    let lines = labelsOf(entry, number);
    let title = "";
    if (sheet && layout) {
      const shown = diagramLabel(entry, lines, number, readable, layout);
      lines = shown.lines;
      if (shown.listed) {
        listed.push(shown.listed);
        title = `${shown.listed.number} ${shown.listed.text}`;
      }
    }
    for (const line of lines) own.push({ kind: "text", rotation: 0, ...line });
    shapes.push(...own);
    // A negative size draws left of or below the corner; the hit area covers it the same.
    const drawn = {
      x: Math.min(x, x + piece.length),
      y: Math.min(y, y + piece.width),
      length: Math.abs(piece.length),
      width: Math.abs(piece.width),
      shapes: own,
    };
    if (title !== "") drawn.title = title;
    if (sheet?.grain) drawn.grain = grainMarkPath(entry);
    return drawn;
  });
  const drawnExtents = extents ?? shapeExtents(shapes) ?? NO_EXTENTS;
  const overlay = sheet?.cuts ? cutsOverlay(sheet) : "";
  const drawnPicture = picture({
    shapes,
    pieces,
    extents: drawnExtents,
    notDrawn: {},
    sheet,
    overlay,
  });
  return { ...drawnPicture, listed };
}

// One sheet's cutting diagram from the package's layout (`labelsOf`, `layout` as
// storedPackageLayout answers them). A picture that stands for several identical sheets
// (`numbers`) names each piece by its row alone: which copy lies there differs from sheet to
// sheet, and copies of one row are alike.
export function sheetPicture(file, { labelsOf, layout, fractions }, numbers = [file.sheet.number]) {
  const numberOf = (entry) => sheetPieceNumber(entry, numbers);
  const drawn = layoutPicture(file.placed, labelsOf, file.sheet, { numberOf, layout });
  // The saw's list names the pieces as the diagram does.
  const cutLines = file.sheet.cuts
    ? sheetCutLines(file.sheet.cuts, (index) => numberOf(file.placed[index]))
    : null;
  return { ...drawn, cutLines, unit: layout?.units ?? "in", fractions: fractions === true };
}

// Past this many entries the list beside a printed sheet takes two columns.
const LONG_LIST = 40;

// The list beside a sheet of the labels too small to draw: each part number with its label.
export function smallLabelsMarkup(listed) {
  if (listed.length === 0) return html``;
  const kind = listed.length > LONG_LIST ? "small-labels long" : "small-labels";
  const items = listed.map(
    ({ number, text }) =>
      html`<li><strong class="small-label-number">${number}</strong> ${text}</li>`,
  );
  return html`<ol class="${kind}" aria-label="Parts too small to label on the diagram">${items}</ol>`;
}

// A card's usual width in pixels, at which a picture's scale is judged.
const USUAL_WIDTH = 900;

// As tall as the layout's shape asks at the card's usual width, within limits, so a long
// thin row takes little room and a tall layout does not take the whole screen.
function frameHeight(box) {
  return Math.round(Math.min(420, Math.max(140, (USUAL_WIDTH * box.height) / box.width)));
}

// The smallest text height, in the drawing's units, that reads in a picture of the view box
// `box` drawn at the card's usual width (a printed diagram page is drawn at about that scale).
function readableHeight(box) {
  const pixelsPerUnit = Math.min(USUAL_WIDTH / box.width, frameHeight(box) / box.height);
  return SMALLEST_READABLE_PX / pixelsPerUnit;
}

// One picture with its heading: the file name, the piece count and overall size, zoom buttons.
// `unit` follows the size ("" when the drawings keep their own units); `count` replaces the
// number of pieces found in the picture when the caller knows better.
// `facts` replaces the caption under the name (a cutting diagram's sheet and use); `aside`
// stands beside the picture.
export function pictureCardMarkup(fileName, picture, { unit = "", count, facts, aside } = {}) {
  const { extents } = picture;
  const pieces = count ?? picture.pieces.length;
  const size = `${fmt(extents.maxX - extents.minX)} x ${fmt(extents.maxY - extents.minY)}${unit}`;
  const leftOut =
    picture.textsLeftOut > 0 ? html`<span class="muted"> · labels not drawn (too many)</span>` : "";
  const caption =
    facts ?? html`${pieces} ${pieces === 1 ? "part" : "parts"} · overall ${size}${leftOut}`;
  return html`<div class="dxf-preview" data-file="${fileName}">
    <div class="dxf-preview-head">
      <div class="file-details"><strong>${fileName}</strong><span class="caption dxf-preview-facts">${caption}</span></div>
      <div class="zoom-buttons"><button type="button" class="btn small" data-zoom="in" title="Zoom in">+</button><button type="button" class="btn small" data-zoom="out" title="Zoom out">−</button><button type="button" class="btn small" data-zoom="fit" title="Show the whole layout">Fit</button></div>
    </div>
    <div class="dxf-preview-body"><div class="dxf-preview-frame" style="${`height: ${frameHeight(picture.viewBox)}px`}">${picture.svg}</div>${aside ?? ""}</div>
  </div>`;
}

// Said of a sheet whose pieces carry the grain mark.
export const GRAIN_NOTE = " · grain along the sheet's length";

// A cutting diagram's card: the sheet, its pieces named, and "MDF · Sheet k of n · 87% used";
// a sheet that stands for identical ones says how many ("× 3") and which; a material with
// grain says which way it runs; the labels too small to draw are listed beside the sheet.
export function diagramCardMarkup(file, picture, numbers, caption) {
  const repeats = numbers.length;
  const also =
    repeats > 1
      ? html` <span class="sheet-repeats">× ${repeats}</span><span class="muted"> (sheets ${numbers.join(", ")})</span>`
      : "";
  const grain = file.sheet?.grain ? GRAIN_NOTE : "";
  const facts = html`<span class="sheet-caption">${caption}</span>${also} · ${file.placed.length} ${file.placed.length === 1 ? "part" : "parts"}${grain}`;
  const cuts = cutListMarkup(
    picture.cutLines,
    picture.unit,
    file.sheet?.cutFigures,
    picture.fractions,
  );
  const aside = html`${cuts}${smallLabelsMarkup(picture.listed ?? [])}`;
  return pictureCardMarkup(file.fileName, picture, { facts, aside });
}

// A cutting diagram's card before its picture is drawn: its heading and a frame as tall as
// the picture's, empty (nothing is listed beside it yet).
export function undrawnDiagramCardMarkup(file, numbers, caption) {
  const extents = { minX: 0, minY: 0, maxX: file.sheet.length, maxY: file.sheet.width };
  const empty = { pieces: [], extents, textsLeftOut: 0, viewBox: viewBoxOf(extents), svg: "" };
  return diagramCardMarkup(file, empty, numbers, caption);
}
