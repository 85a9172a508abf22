// The panel a refused or doubtful build leaves under the top bar, on every screen, until it is
// dismissed or the next build replaces it: every cell that stops the build, each with "Show"
// (to its cell) and, for a size typed in the other unit, "Convert". The grid marks the rows it
// names; an entry whose cause is fixed says so and loses its mark.
import { gridColumns } from "../engine/cabinets.js";
import { cancel, later } from "../adapters/timers.js";
import {
  conversions,
  convertAllLabel,
  convertLabel,
  currentEntries,
  entryTarget,
} from "../engine/build-stops.js";
import { jobUnits } from "../engine/units.js";
import { markBuildStops } from "./cell-reading.js";
import { focusCell, renderSheet, setCells } from "./grid/grid.js";
import { html, setMarkup } from "./markup.js";
import { go } from "./shell.js";
import { jobDocument, onChange } from "./store.js";

// Edits are looked at again once typing pauses: the rows are read whole each time.
const RECHECK_MS = 150;

// { doc, kind, entries: [{ ...entry, record (the row object), fixed }], buildAnyway, timer }
let open = null;

function panelElement() {
  return document.getElementById("build-panel");
}

function identity(item) {
  return `${item.kind}:${item.keys.join(",")}`;
}

function lineMarkup(item, index) {
  if (item.fixed) {
    return html`<li class="fixed"><span>${item.text}</span><span class="muted">Fixed</span></li>`;
  }
  const show =
    item.record !== null
      ? html`<button type="button" class="btn small" data-show="${index}">Show</button>`
      : "";
  const convert = item.convert
    ? html`<button type="button" class="btn small" data-convert="${index}">${convertLabel(item)}</button>`
    : "";
  return html`<li><span>${item.text}</span>${show}${convert}</li>`;
}

// The entries still standing, with their row's index as the rows are now.
function standing() {
  const rows = open.doc.rows;
  return open.entries
    .filter((item) => !item.fixed && item.record !== null)
    .map((item) => ({ ...item, row: rows.indexOf(item.record) }))
    .filter((item) => item.row !== -1);
}

function draw() {
  const panel = panelElement();
  const { heading, detail, kind } = open.panel;
  const waiting = conversions(standing());
  const allFixed = open.entries.every((item) => item.fixed);
  const convertAll =
    waiting.length > 1
      ? html`<button type="button" id="build-panel-convert" class="btn primary">${convertAllLabel(waiting.length, jobUnits(open.doc.settings))}</button>`
      : "";
  const anyway =
    kind === "doubtful"
      ? html`<button type="button" id="build-panel-anyway" class="btn">Build Anyway</button>`
      : "";
  setMarkup(
    panel,
    html`<div class="build-panel-head">
        <div>
          <h2 id="build-panel-title">${heading}</h2>
          <p class="muted">${allFixed ? "Everything listed is fixed." : detail}</p>
        </div>
        <div class="button-row">
          ${convertAll}${anyway}
          <button type="button" id="build-panel-dismiss" class="btn">Dismiss</button>
        </div>
      </div>
      <ul id="build-panel-lines">
        ${open.entries.map(lineMarkup)}
      </ul>`,
  );
  panel.className = `build-panel status ${kind === "refused" ? "warning" : "waiting"}`;
  panel.hidden = false;
}

// The grid marks the rows of the entries still standing.
function markRows() {
  const marks = new Map();
  if (open) {
    for (const item of open.entries) {
      if (item.fixed || item.record === null) continue;
      if (!marks.has(item.record)) marks.set(item.record, []);
      marks.get(item.record).push({ keys: item.keys, title: item.title });
    }
  }
  markBuildStops(marks);
  renderSheet();
}

// Which entries are fixed now (no longer found on their row), and what the others say now:
// a cell typed again in the other unit converts to its new text.
function recheck() {
  if (!open) return;
  cancel(open.timer);
  open.timer = null;
  const doc = jobDocument();
  if (doc !== open.doc) {
    dismissBuildPanel();
    return;
  }
  const found = new Map();
  for (const item of currentEntries(open.kind, doc)) {
    if (item.row === null) continue;
    const record = doc.rows[item.row];
    if (!found.has(record)) found.set(record, new Map());
    found.get(record).set(identity(item), item);
  }
  let changed = false;
  for (const item of open.entries) {
    if (item.fixed || item.record === null) continue;
    const now = found.get(item.record)?.get(identity(item));
    if (!now) {
      item.fixed = true;
      changed = true;
    } else if (now.text !== item.text || now.convert?.text !== item.convert?.text) {
      Object.assign(item, { text: now.text, convert: now.convert });
      if (open.kind === "refused") item.title = now.text;
      changed = true;
    }
  }
  if (!changed) return;
  draw();
  markRows();
}

function scheduleRecheck() {
  if (!open || open.timer !== null) return;
  open.timer = later(RECHECK_MS, recheck);
}

function showEntry(index) {
  const item = open.entries[index];
  const row = open.doc.rows.indexOf(item.record);
  if (row === -1) return;
  go("production");
  const target = entryTarget({ ...item, row }, { keys: gridColumns(open.doc.settings) });
  focusCell(target.row, target.col);
}

// Conversions are one undo step, however many cells they write; `pick` chooses them among
// the entries as they stand after the latest edit.
function convert(pick) {
  recheck();
  const cells = conversions(standing().filter(pick));
  if (cells.length === 0) return;
  setCells(cells);
  recheck();
}

function onClick(event) {
  const button = event.target.closest("button");
  if (!button || !open) return;
  if (button.id === "build-panel-dismiss") dismissBuildPanel();
  else if (button.id === "build-panel-anyway") {
    const build = open.buildAnyway;
    dismissBuildPanel();
    build();
  } else if (button.id === "build-panel-convert") convert(() => true);
  else if (button.dataset.show !== undefined) showEntry(Number(button.dataset.show));
  else if (button.dataset.convert !== undefined) {
    const { record, keys } = open.entries[Number(button.dataset.convert)];
    convert((item) => item.record === record && item.keys[0] === keys[0]);
  }
}

function onKey(event) {
  if (event.key === "Escape" && open) {
    event.preventDefault();
    dismissBuildPanel();
  }
}

export function dismissBuildPanel() {
  if (!open) return;
  cancel(open.timer);
  open = null;
  const panel = panelElement();
  panel.hidden = true;
  setMarkup(panel, html``);
  markRows();
}

// Shows `panel` (build-stops.js: { kind, heading, detail, entries }) for the document in
// use; `buildAnyway` builds a doubtful one as it is.
export function showBuildPanel(panel, { buildAnyway = null } = {}) {
  if (open) cancel(open.timer);
  const doc = jobDocument();
  const entries = panel.entries.map((item) => ({
    ...item,
    record: item.row === null ? null : doc.rows[item.row],
    // A reason a build was refused is the cell's tooltip; a doubt has its own already.
    title: panel.kind === "refused" ? item.text : null,
    fixed: false,
  }));
  open = { doc, kind: panel.kind, panel, entries, buildAnyway, timer: null };
  draw();
  markRows();
  const element = panelElement();
  const first =
    element.querySelector("[data-show]") ?? element.querySelector("#build-panel-dismiss");
  first.focus({ preventScroll: true });
  panelElement().scrollIntoView?.({ block: "nearest" });
}

export function initBuildPanel() {
  const panel = panelElement();
  panel.addEventListener("click", onClick);
  panel.addEventListener("keydown", onKey);
  onChange(["job", "rows", "cells", "settings"], scheduleRecheck);
}
