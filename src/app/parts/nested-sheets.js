// A Part Library job nested on sheets, as the package screen shows sheets: per material its
// sheet count and a strip of thumbnails that each bring their sheet's diagram into view, the
// parts nested by their bounding rectangle named, and each diagram's caption with the parts it
// holds. The pictures come from the stored drawings' previews (job-picture.js).
import {
  nestedByBoxNames,
  nestedMaterials,
  nestedSheetLabel,
  partSheets,
  sheetPartCounts,
  sheetUse,
} from "../../engine/parts/nesting.js";
import { sheetsUsed } from "../../engine/layout/sheet-layout.js";
import { textOf } from "../../engine/values.js";
import { html } from "../markup.js";

// "MDF · Sheet 1 of 3 · 64% used · 5 parts" over "PN-1 × 3, PN-2 × 2". A sheet the builder
// laid out by the copies' rectangles (nesting by outline would have taken more sheets, or
// ran out of time) says so.
export function nestedSheetFacts(record, partNumberOf) {
  const use = sheetUse(record);
  const pieces = Number(record.pieces) || 0;
  const used = use === null ? "" : ` · ${use}% used`;
  const byRectangles = record.nesting === "rectangles" ? " · laid out by rectangles" : "";
  const parts = sheetPartCounts(record)
    .map(({ libraryKey, count }) => `${partNumberOf(libraryKey)} × ${count}`)
    .join(", ");
  return html`<span class="sheet-caption">${nestedSheetLabel(record)}</span>${used}${byRectangles} · ${pieces} ${pieces === 1 ? "part" : "parts"}${
    parts === "" ? "" : html`<span class="nested-sheet-parts">${parts}</span>`
  }`;
}

function thumbnail(record, pictureOf) {
  const number = Number(record.sheet.index);
  return html`<button type="button" class="sheet-thumb" data-nested-file="${textOf(record.fileName)}" title="${nestedSheetLabel(record)}"><span class="sheet-thumb-frame nested-thumb">${pictureOf(record).svg}</span><span class="sheet-thumb-number">${Number.isInteger(number) ? number : ""}</span></button>`;
}

// "2 sheets · 14 pieces · 61% used", the share when the builder gave it for every sheet.
function materialFacts(material) {
  const sheets = material.sheets.length;
  const counts = `${sheets} ${sheets === 1 ? "sheet" : "sheets"} · ${material.pieces} ${material.pieces === 1 ? "piece" : "pieces"}`;
  if (material.sheets.some((record) => sheetUse(record) === null)) return counts;
  const used = sheetsUsed(
    material.sheets.map(({ sheet }) => ({
      width: Number(sheet.width),
      length: Number(sheet.length),
      used: Number(sheet.used),
    })),
  );
  return `${counts} · ${used.percent}% used`;
}

// The summary above the generated files, or "" for a build laid out in rows. `pictureOf(record)`
// answers a sheet's picture, `partNumberOf(key)` names a stored part.
export function nestedSummaryMarkup(records, pictureOf, partNumberOf) {
  const materials = nestedMaterials(records);
  if (materials.length === 0) return "";
  const lines = materials.map(
    (material) =>
      html`<div class="sheet-summary-line"><div class="sheet-summary-facts"><strong>${material.name}</strong><span class="muted">${materialFacts(material)}</span></div><div class="sheet-strip">${material.sheets.map((record) => thumbnail(record, pictureOf))}</div></div>`,
  );
  const byBox = nestedByBoxNames(records, partNumberOf);
  const note =
    byBox.length === 0
      ? ""
      : html`<p class="caption nested-by-box">Nested by their bounding rectangle (no closed outline): ${byBox.join(", ")}.</p>`;
  return html`${lines}${note}${partSheetsMarkup(records, partNumberOf)}`;
}

// Which sheets each part's copies are on, as its labels would say.
function partSheetsMarkup(records, partNumberOf) {
  const items = partSheets(records).map(
    ({ libraryKey, count, sheets }) =>
      html`<li><strong>${partNumberOf(libraryKey)}</strong> × ${count}: ${sheets.join(", ")}</li>`,
  );
  return html`<details class="nested-part-sheets"><summary>Where each part lies</summary><ul>${items}</ul></details>`;
}
