// The picture of a Part Library job file, drawn from what the builder answered: each copy is
// its stored drawing's preview moved by the copy's offset, so the job DXF is never read back.
// A copy is told by its library key. Pure: no DOM; previews come from `previewFor(key)`.
import { html } from "../markup.js";
import { copyPlacement, nestedSheetExtents, placedBox } from "../../engine/parts/nesting.js";
import { n, viewBoxOf } from "../dxf-picture.js";

let pictureCount = 0;

function finite(value) {
  return Number.isFinite(value) ? value : 0;
}

// A copy's box in drawing coordinates (Y up): the preview's box, whose Y points down, placed
// as the copy is (scaled, turned, moved).
function copyBox(preview, copy) {
  const minX = finite(preview.minX);
  const maxY = -finite(preview.minY);
  const box = {
    minX,
    maxX: minX + finite(preview.width),
    minY: maxY - finite(preview.height),
    maxY,
  };
  return placedBox(box, copy);
}

// The SVG transform of a copy: the preview's Y points down, so a turn counter-clockwise in the
// drawing is a negative one on screen.
function copyTransform(copy) {
  const { x, y, rotation, scale } = copyPlacement(copy);
  const turn = rotation === 0 ? "" : ` rotate(${n(-rotation)})`;
  const scaled = scale === 1 ? "" : ` scale(${scale})`;
  return `translate(${n(x)} ${n(-y)})${turn}${scaled}`;
}

function extentsOf(boxes) {
  if (boxes.length === 0) return { minX: 0, minY: 0, maxX: 0, maxY: 0 };
  const extents = { ...boxes[0] };
  for (const box of boxes) {
    extents.minX = Math.min(extents.minX, box.minX);
    extents.minY = Math.min(extents.minY, box.minY);
    extents.maxX = Math.max(extents.maxX, box.maxX);
    extents.maxY = Math.max(extents.maxY, box.maxY);
  }
  return extents;
}

// One stored drawing, drawn once and used by every copy of it.
function drawingDefinition(id, preview, dot) {
  const boxes = (preview.boxes ?? []).map(
    ([x, y, w, h]) =>
      html`<rect class="dxf-text-box" x="${x}" y="${y}" width="${w}" height="${h}"></rect>`,
  );
  const points = (preview.points ?? []).map(
    ([x, y]) => html`<circle class="dxf-point" cx="${x}" cy="${y}" r="${n(dot)}"></circle>`,
  );
  return html`<g id="${id}"><path class="dxf-lines" d="${preview.path ?? ""}"></path>${boxes}${points}</g>`;
}

// The copies of a generated-file record whose previews have arrived, with their boxes.
function drawnCopies(record, previewFor) {
  const copies = Array.isArray(record?.copies) ? record.copies : [];
  const drawn = [];
  copies.forEach((copy, index) => {
    const preview = previewFor(String(copy?.libraryKey ?? ""));
    if (preview) drawn.push({ copy, index, preview, box: copyBox(preview, copy) });
  });
  return drawn;
}

// Answers { pieces, extents, notDrawn, textsLeftOut, viewBox, svg } like a picture read from a
// DXF; `pieces` holds the copies drawn, each with its index in the record's copies. A file of
// one sheet is drawn on its sheet, the waste shaded around the copies, as a cutting diagram.
export function jobPicture(record, previewFor) {
  const drawn = drawnCopies(record, previewFor);
  const sheet = nestedSheetExtents(record);
  const extents = sheet ?? extentsOf(drawn.map((entry) => entry.box));
  const box = viewBoxOf(extents);
  const dot = Math.max(box.width, box.height) * 0.004;
  pictureCount += 1;
  const ids = new Map();
  const definitions = [];
  for (const { copy, preview } of drawn) {
    const key = String(copy.libraryKey);
    if (ids.has(key)) continue;
    const id = `job-drawing-${pictureCount}-${ids.size}`;
    ids.set(key, id);
    definitions.push(drawingDefinition(id, preview, dot));
  }
  // The hit area lies on top of the drawing, so a click on a line finds the copy too.
  const copies = drawn.map(
    ({ copy, index, box: place }) =>
      html`<g class="dxf-piece" data-piece="${index}"><use href="#${ids.get(String(copy.libraryKey))}" transform="${copyTransform(copy)}"></use><rect class="dxf-hit" x="${n(place.minX)}" y="${n(-place.maxY)}" width="${n(place.maxX - place.minX)}" height="${n(place.maxY - place.minY)}"></rect></g>`,
  );
  const notDrawn = [...new Set(drawn.flatMap((entry) => entry.preview.notDrawn ?? []))].sort();
  const svg = html`<svg class="dxf-picture" xmlns="http://www.w3.org/2000/svg" viewBox="${box.x} ${box.y} ${box.width} ${box.height}" preserveAspectRatio="xMidYMid meet"><defs>${definitions}</defs><rect class="${sheet ? "sheet-waste" : "dxf-extents"}" x="${n(extents.minX)}" y="${n(-extents.maxY)}" width="${n(extents.maxX - extents.minX)}" height="${n(extents.maxY - extents.minY)}"></rect>${copies}</svg>`;
  return { pieces: drawn, extents, notDrawn, textsLeftOut: 0, viewBox: box, svg };
}

// The library keys a record's picture needs, each once.
export function jobPictureKeys(record) {
  const copies = Array.isArray(record?.copies) ? record.copies : [];
  return [...new Set(copies.map((copy) => String(copy?.libraryKey ?? "")))];
}
