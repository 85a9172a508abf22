// Markup of the package screen's sheet list: per material a line with its sheet count, the
// share used and a strip of thumbnails (a thumbnail is drawn from the layout: the sheet and
// its pieces' outlines, nothing more), the navigator's material choices, and the Generated
// Files lines. Pure: no DOM.
import { ALL_MATERIALS, sectionFacts } from "../engine/package-sheets.js";
import { n } from "./dxf-picture.js";
import { html } from "./markup.js";

// A sheet and its pieces as a small picture; DXF's Y axis points up, SVG's down.
export function sheetThumbnailMarkup(file) {
  const { length, width } = file.sheet;
  const pieces = file.placed.map(({ piece, x, y }) => {
    const left = Math.min(x, x + piece.length);
    const bottom = Math.min(y, y + piece.width);
    return html`<rect x="${n(left)}" y="${n(-(bottom + Math.abs(piece.width)))}" width="${n(Math.abs(piece.length))}" height="${n(Math.abs(piece.width))}"></rect>`;
  });
  return html`<svg class="sheet-thumb-picture" xmlns="http://www.w3.org/2000/svg" viewBox="0 ${n(-width)} ${n(length)} ${n(width)}" preserveAspectRatio="xMidYMid meet"><rect class="sheet-thumb-sheet" x="0" y="${n(-width)}" width="${n(length)}" height="${n(width)}"></rect><g class="sheet-thumb-pieces">${pieces}</g></svg>`;
}

// A thumbnail's button before its picture is drawn: the sheet number it opens, and how many
// identical sheets it stands for.
function thumbnailButton(card, index) {
  const [number] = card.numbers;
  const repeats = card.numbers.length;
  const title = `${card.file.sheet.label}${repeats > 1 ? ` and ${repeats - 1} identical` : ""}`;
  return html`<button type="button" class="sheet-thumb" data-card="${index}" title="${title}"><span class="sheet-thumb-frame"></span><span class="sheet-thumb-number">${number}${repeats > 1 ? html`<span class="sheet-thumb-repeats"> ×${repeats}</span>` : ""}</span></button>`;
}

export function sheetSummaryMarkup(sheets) {
  const lines = sheets.sections.map(
    (section, index) =>
      html`<div class="sheet-summary-line" data-section="${index}"><div class="sheet-summary-facts"><strong>${section.name}</strong><span class="muted">${sectionFacts(section)}</span></div><div class="sheet-strip">${section.cards.map((card) => thumbnailButton(sheets.cards[card], card))}</div></div>`,
  );
  return html`${lines}`;
}

export function materialChoicesMarkup(sheets) {
  const all = html`<option value="${ALL_MATERIALS}">All materials (${sheets.count} sheets)</option>`;
  const each = sheets.sections.map(
    (section, index) =>
      html`<option value="${index}">${section.name} (${section.count} ${section.count === 1 ? "sheet" : "sheets"})</option>`,
  );
  return html`${all}${each}`;
}

// Generated Files: a file per line; a run of one material's sheet files as one line whose
// names open on request.
export function generatedFilesMarkup(lines) {
  const items = lines.map((line) =>
    line.names
      ? html`<li class="file-run"><details><summary><strong>${line.section ?? "DXF files"}</strong> · ${line.names.length} ${line.section === null ? "files" : "sheet files"}</summary><ul class="file-list">${line.names.map((name) => html`<li>${name}</li>`)}</ul></details></li>`
      : html`<li>${line.name}</li>`,
  );
  return html`${items}`;
}

// The tallest a picture's frame is: a DXF preview's picture before it is drawn is given this
// much room, and keeps its own height once drawn.
const PENDING_FRAME_HEIGHT = 420;

// A DXF preview's card before its picture is read from the file's text.
export function pendingPreviewMarkup(fileName) {
  return html`<div class="dxf-preview" data-file="${fileName}">
    <div class="dxf-preview-head">
      <div class="file-details"><strong>${fileName}</strong><span class="caption">Drawn when in view.</span></div>
    </div>
    <div class="dxf-preview-frame" style="${`height: ${PENDING_FRAME_HEIGHT}px`}"></div>
  </div>`;
}
