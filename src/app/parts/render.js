// Drawing the Part Library screen from the job document: counters, the library table, the
// part-job summary and the list of generated files.
import {
  libraryCounters,
  libraryDuplicatePartNumbers,
  libraryMaterialOptions,
  libraryOf,
  partStatusBadge,
} from "../../engine/parts/library.js";
import {
  currentPartJobRows,
  ensurePartJob,
  partJobQty,
  partJobSummary,
} from "../../engine/parts/part-job.js";
import {
  convertedDrawingsText,
  differsFromJobUnits,
  drawingUnits,
  jobUnitsNote,
} from "../../engine/parts/units.js";
import { tooLargeText } from "../../engine/parts/nesting.js";
import { fmt, textOf } from "../../engine/values.js";
import { DRAW_ON_REQUEST_LENGTH, pictureCardMarkup, undrawnCardMarkup } from "../dxf-picture.js";
import { html, setMarkup } from "../markup.js";
import { jobDocument } from "../store.js";
import { jobPicture, jobPictureKeys } from "./job-picture.js";
import { nestedSheetFacts, nestedSummaryMarkup } from "./nested-sheets.js";
import { previewOf, thumbnailMarkup } from "./previews.js";
import { partImportRuntime } from "./runtime.js";

const byId = (id) => document.getElementById(id);

function drawingSize(part) {
  const width = Number(part.width) || 0;
  const height = Number(part.height) || 0;
  if (width <= 0 && height <= 0) return html`Unknown`;
  const units = drawingUnits(part);
  if (!units) return html`${fmt(width)} x ${fmt(height)}`;
  const settings = jobDocument().settings;
  const tag = differsFromJobUnits(part, settings)
    ? html`<span class="units other-units" title="${jobUnitsNote(part, settings)}">${units}</span>`
    : html`<span class="units">${units}</span>`;
  return html`${fmt(width)} x ${fmt(height)}${tag}`;
}

function rowMaterialOf(doc, part) {
  return textOf(part.material) || textOf(doc.settings?.defaultMaterial);
}

// With nesting on, a drawing too large for its material's sheet says so; its outer outline's
// size is taken from its preview once that has arrived.
function tooLargeNote(doc, part) {
  const entry = previewOf(textOf(part.libraryKey), drawThumbnail, false);
  const outline = entry.state === "ready" ? entry.preview?.outline : null;
  const text = tooLargeText(doc, part, rowMaterialOf(doc, part), outline ?? null);
  return text === "" ? html`` : html`<small class="caption part-too-large">${text}</small>`;
}

function statusCell(part, duplicates) {
  const badge = partStatusBadge(part, duplicates);
  const warnings = Array.isArray(part.warnings) ? part.warnings.join(" ") : "";
  return html`<span class="tag ${badge.tone}" title="${badge.tooltip}">${badge.text}</span>${
    warnings ? html`<small class="caption part-warnings">${warnings}</small>` : ""
  }`;
}

// Redraws the thumbnail of one key wherever the table shows it, and the note its outline
// decides.
function drawThumbnail(key) {
  for (const holder of document.querySelectorAll("[data-thumb-holder]")) {
    if (holder.dataset.thumbHolder === key)
      setMarkup(holder, thumbnailMarkup(key, previewOf(key, drawThumbnail)));
  }
  const doc = jobDocument();
  for (const note of document.querySelectorAll("#library-body [data-size-note]")) {
    const part = libraryOf(doc)[Number(note.closest("tr")?.dataset.index)];
    if (note.dataset.sizeNote === key && part) setMarkup(note, tooLargeNote(doc, part));
  }
}

function libraryRow(doc, entry, index, duplicates) {
  // An edited job file may hold a record that is not an object; it still gets its row.
  const part = entry && typeof entry === "object" ? entry : {};
  const quantity = partJobQty(doc, part);
  const material = rowMaterialOf(doc, part);
  const options = libraryMaterialOptions(doc, material).map(
    (option) =>
      html`<option value="${option.name}" ${option.selected ? html`selected` : ""}>${option.name}</option>`,
  );
  const key = textOf(part.libraryKey);
  const types = Array.isArray(part.entityTypes) ? part.entityTypes.join(", ") : "";
  return html`<tr data-index="${index}">
    <td><input type="text" class="part-number" data-field="partNumber" data-index="${index}" value="${textOf(part.partNumber)}" /></td>
    <td><input type="text" data-field="description" data-index="${index}" value="${textOf(part.description)}" placeholder="Optional description" /></td>
    <td><input type="number" class="job-qty" data-qty-index="${index}" min="0" step="1" value="${quantity > 0 ? quantity : ""}" placeholder="0" title="Quantity to make for the current job" /></td>
    <td><select data-field="material" data-index="${index}">${options}</select></td>
    <td class="size" title="${types}">${drawingSize(part)}<span data-size-note="${key}">${tooLargeNote(doc, part)}</span></td>
    <td><div class="dxf-cell"><span class="thumb-holder" data-thumb-holder="${key}">${thumbnailMarkup(key, previewOf(key, drawThumbnail, doc.activePage === "parts"))}</span><span title="${textOf(part.fileName)}">${textOf(part.fileName)}</span></div></td>
    <td>${statusCell(part, duplicates)}</td>
    <td><button type="button" class="btn small" data-remove-index="${index}">Remove</button></td>
  </tr>`;
}

export function renderPartJobSummary() {
  const summary = partJobSummary(currentPartJobRows(jobDocument()));
  byId("part-job-numbers").textContent = String(summary.partNumbers);
  byId("part-job-pieces").textContent = String(summary.totalPieces);
  byId("part-job-problems").textContent = String(summary.problems);
  const box = byId("part-job-status");
  box.className = `status ${summary.style}`;
  setMarkup(box, html`<strong>${summary.title}</strong><span>${summary.detail}</span>`);
}

function generatedEntry(record, index) {
  const saved = textOf(record?.savedPath) !== "";
  const converted = convertedDrawingsText(record);
  const bytes = Number(record?.bytesWritten) || 0;
  const where = saved
    ? html`<span><strong>Saved &amp; verified:</strong> ${record.savedPath}${
        bytes !== 0 ? ` · ${bytes.toLocaleString()} bytes` : ""
      }</span>`
    : html`<span class="muted">Built in memory only because no Output Folder is set.</span>`;
  const action = saved
    ? html`<span class="tag green">Saved ✓</span>`
    : html`<button type="button" class="btn small primary" data-save-index="${index}">Save DXF</button>`;
  return html`<li>
    <div class="file-details">
      <strong>${textOf(record?.fileName)}</strong>
      <span class="caption">${textOf(record?.material)} · ${Number(record?.pieces) || 0} pieces · ${Number(record?.uniqueParts) || 0} production line(s)</span>
      ${converted === "" ? "" : html`<span class="caption part-converted">${converted}</span>`}
      ${where}
    </div>
    ${action}
    ${recordPicture(record)}
  </li>`;
}

// The picture of a job file, drawn from its stored drawings' previews; a large file only when
// asked for.
function recordPicture(record) {
  const content = textOf(record?.content);
  if (content.length > DRAW_ON_REQUEST_LENGTH) return undrawnCardMarkup(textOf(record?.fileName));
  return drawnRecordPicture(record);
}

// The list is drawn again as each missing preview arrives.
function readyPreview(key) {
  const entry = previewOf(key, renderPartGeneratedFiles);
  return entry.state === "ready" ? entry.preview : null;
}

function recordJobPicture(record) {
  for (const key of jobPictureKeys(record)) readyPreview(key);
  return jobPicture(record, readyPreview);
}

export function partNumberOfKey(key) {
  const part = libraryOf(jobDocument()).find((entry) => textOf(entry?.libraryKey) === key);
  return textOf(part?.partNumber) || key;
}

// A file of one sheet is a cutting diagram, captioned with its sheet and the parts on it.
function drawnRecordPicture(record) {
  const picture = recordJobPicture(record);
  const facts = record?.sheet ? nestedSheetFacts(record, partNumberOfKey) : undefined;
  return pictureCardMarkup(textOf(record?.fileName), picture, {
    count: Number(record?.pieces) || 0,
    facts,
  });
}

function recordNamed(fileName) {
  return partImportRuntime.generated.find((entry) => textOf(entry?.fileName) === fileName);
}

// The picture of a large job file, drawn when asked for.
export function drawRecordCard(fileName) {
  return drawnRecordPicture(recordNamed(fileName));
}

// A click on a copy in a job file's picture: the row of its stored part, marked for a moment.
export function showCopyRow(fileName, copyIndex) {
  const key = textOf(recordNamed(fileName)?.copies?.[copyIndex]?.libraryKey);
  const index = libraryOf(jobDocument()).findIndex((part) => textOf(part?.libraryKey) === key);
  const row = index >= 0 && document.querySelector(`#library-body tr[data-index="${index}"]`);
  if (!row) return;
  row.scrollIntoView({ block: "center" });
  row.classList.remove("row-found");
  void row.offsetWidth; // restarts the mark when the same row is found again
  row.classList.add("row-found");
  row.querySelector(".job-qty")?.focus({ preventScroll: true });
}

function renderNestedSummary(records) {
  const summary = byId("part-nested-sheets");
  const markup = nestedSummaryMarkup(records, recordJobPicture, partNumberOfKey);
  summary.hidden = markup === "";
  setMarkup(summary, markup === "" ? html`` : markup);
}

export function renderPartGeneratedFiles() {
  const records = partImportRuntime.generated;
  renderNestedSummary(records);
  const list = byId("part-generated");
  byId("part-open-folder").hidden = !records.some((record) => textOf(record?.savedPath) !== "");
  if (records.length === 0) {
    setMarkup(list, html`<li class="muted">Nothing generated yet.</li>`);
    return;
  }
  setMarkup(list, html`${records.map(generatedEntry)}`);
}

// The control of the table that has the focus, by what it edits, so that a redraw of the
// whole table leaves the user where they were.
function focusedControl() {
  const control = document.activeElement;
  if (!control || !byId("library-body").contains(control)) return null;
  const { field, index, qtyIndex, removeIndex } = control.dataset;
  let selector = null;
  if (field) selector = `[data-field="${field}"][data-index="${index}"]`;
  else if (qtyIndex) selector = `[data-qty-index="${qtyIndex}"]`;
  else if (removeIndex) selector = `[data-remove-index="${removeIndex}"]`;
  if (!selector) return null;
  const caret = control.type === "text" ? [control.selectionStart, control.selectionEnd] : null;
  return { selector, caret };
}

function restoreFocus(focus) {
  if (!focus) return;
  const control = byId("library-body").querySelector(focus.selector);
  if (!control) return;
  control.focus();
  if (focus.caret) control.setSelectionRange(focus.caret[0], focus.caret[1]);
}

export function renderPartLibraryPage() {
  const doc = jobDocument();
  if (!Array.isArray(doc.partLibrary)) doc.partLibrary = [];
  ensurePartJob(doc);
  const duplicates = libraryDuplicatePartNumbers(doc);
  const counters = libraryCounters(doc);
  byId("parts-count").textContent = String(counters.libraryParts);
  byId("parts-ready").textContent = String(counters.ready);
  byId("parts-attention").textContent = String(counters.needsAttention);
  const parts = libraryOf(doc);
  byId("library-empty").hidden = parts.length > 0;
  const focus = focusedControl();
  setMarkup(
    byId("library-body"),
    html`${parts.map((part, index) => libraryRow(doc, part, index, duplicates))}`,
  );
  restoreFocus(focus);
  renderPartJobSummary();
  renderPartGeneratedFiles();
}
