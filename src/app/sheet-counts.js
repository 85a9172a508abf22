// Sheet counts laid out in the background: once edits pause, the layouts the cut list needs
// are asked of the desktop program's engine, one at a time, while the page stays usable; the
// production and home screens show the sheets they answer. The answers are kept for the build,
// which lays out only what was not answered already, and their counts with the document.
import { bridgeAvailable, invoke } from "../adapters/bridge.js";
import { cancel, later } from "../adapters/timers.js";
import {
  countRequests,
  countsOf,
  keptCounts,
  materialCountsText,
  readKeptCounts,
  sheetFigures,
} from "../engine/layout/sheet-counts.js";
import { keptAnswer, requestBasis, sheetLayoutsOn } from "../engine/layout/sheet-layout.js";
import { change, jobDocument, onChange } from "./store.js";

// How long typing pauses before the layouts are asked for.
export const PAUSE_MS = 300;
// Answers kept for the build beyond those of the cut list as it is (an undo finds them).
const SPARE_ANSWERS = 8;

let known = new Map(); // key → sheets
let last = new Map(); // unit name → sheets
const answers = new Map(); // basis → kept answer
const asking = new Map(); // basis → promise of the kept answer
let seededFrom = null;
let units = [];
let status = "laidOut";
let timer = null;
let running = false;
let again = false;
let counts = null;

// The engine's answer for a request: known, on its way, or asked now.
export function layOutOnce(request) {
  const basis = requestBasis(request);
  if (answers.has(basis)) return Promise.resolve(answers.get(basis));
  if (!asking.has(basis)) {
    const promise = invoke("lay_out_sheets", request).then(
      (answer) => {
        if (!Array.isArray(answer?.sheets)) throw new Error("the engine answered no sheets");
        const kept = keptAnswer(request, answer);
        answers.set(basis, kept);
        asking.delete(basis);
        return kept;
      },
      (error) => {
        asking.delete(basis);
        throw error;
      },
    );
    asking.set(basis, promise);
  }
  return asking.get(basis);
}

function remember(kept) {
  answers.set(kept.basis, kept);
}

// A document seen for the first time brings its kept counts and its package's layouts.
function seed(doc) {
  if (seededFrom === doc) return;
  seededFrom = doc;
  ({ known, last } = readKeptCounts(doc.sheetCounts));
  for (const kept of Array.isArray(doc.generated?.sheetLayouts) ? doc.generated.sheetLayouts : []) {
    if (typeof kept?.basis === "string" && Array.isArray(kept.sheets)) remember(kept);
  }
}

function countAnswers() {
  for (const unit of units) {
    const kept = answers.get(unit.basis);
    if (kept && !known.has(unit.key)) known.set(unit.key, kept.sheets.length);
    if (known.has(unit.key)) last.set(unit.name, known.get(unit.key));
  }
}

function prune() {
  const wanted = new Set(units.map((unit) => unit.basis));
  let spare = 0;
  for (const basis of [...answers.keys()].reverse()) {
    if (!wanted.has(basis) && (spare += 1) > SPARE_ANSWERS) answers.delete(basis);
  }
}

function keepWithDocument(doc) {
  doc.sheetCounts = keptCounts(units, known);
}

// Works out the counts of the cut list as it is now; answers the units still to lay out.
function settle() {
  const doc = jobDocument();
  seed(doc);
  units = [];
  if (!sheetLayoutsOn(doc.settings)) {
    counts = null;
    return [];
  }
  const asked = countRequests(doc);
  if (!asked.ok) status = "refused";
  else if (!bridgeAvailable()) status = "desktop";
  else units = asked.units;
  countAnswers();
  const missing = units.filter((unit) => !known.has(unit.key));
  if (asked.ok && bridgeAvailable()) status = missing.length > 0 ? "pending" : "laidOut";
  counts = countsOf(units, known, last, status);
  return missing;
}

let published = "null";
const listeners = [];

// `redraw()` runs when the counts shown change without the document changing (a layout
// asked for, one that failed): that is the page's state, not the job's.
export function onCountsShown(redraw) {
  listeners.push(redraw);
}

// Counts that are all laid out go into the document (persisted, and every view of them
// redraws); a record that did not change is not written again, so the start writes nothing
// the job did not change. Other changes of what is shown only redraw.
function publish() {
  const shown = JSON.stringify(counts);
  if (shown === published) return;
  published = shown;
  const doc = jobDocument();
  const record = JSON.stringify(keptCounts(units, known));
  if (status === "laidOut" && record !== JSON.stringify(doc.sheetCounts ?? null)) {
    change(["layouts"], keepWithDocument);
    return;
  }
  for (const redraw of listeners) redraw();
}

async function layOutMissing(missing) {
  running = true;
  try {
    for (const unit of missing) {
      if (again) break;
      await layOutOnce(unit.request);
    }
  } catch (error) {
    console.warn("Background sheet layout failed.", error);
    status = "failed";
    counts = countsOf(units, known, last, status);
    running = false;
    publish();
    return;
  }
  running = false;
  // Edits meanwhile: the pause they wait for asks again.
  if (!again) refresh();
}

// Runs once edits pause (at once for a new document): the counts of what is known, then the
// layouts still missing.
function refresh() {
  cancel(timer);
  timer = null;
  again = false;
  const missing = settle();
  prune();
  publish();
  if (missing.length > 0 && !running) layOutMissing(missing);
}

function scheduleRefresh() {
  if (running) again = true;
  cancel(timer);
  timer = later(jobDocument() === seededFrom ? PAUSE_MS : 0, () => {
    if (running) {
      // The layout under way ends first; its answer may serve the next request too.
      again = true;
      scheduleRefresh();
      return;
    }
    refresh();
  });
}

// The counts of the moment for the screens: null while sheet layouts are off.
export function sheetCountsNow() {
  return counts;
}

function setText(id, text) {
  const element = document.getElementById(id);
  if (element.textContent !== text) element.textContent = text;
}

// The sheet figures of the production and home screens; `stats` from shopStatistics.
export function drawSheetCounts(doc, stats) {
  const layoutsOn = sheetLayoutsOn(doc.settings);
  // A document drawn for the first time (the start, an opened job) shows its kept counts at
  // once; the layouts still missing are asked for right after.
  if (layoutsOn && seededFrom !== doc) settle();
  const figures = sheetFigures(stats, layoutsOn ? counts : null);
  setText("stat-sheets", String(figures.total));
  setText("stat-sheets-label", figures.label);
  const byMaterial = materialCountsText(figures.materials);
  const note = document.getElementById("stat-sheets-note");
  setText("stat-sheets-note", figures.note);
  note.hidden = !layoutsOn;
  document.getElementById("sheet-counts").hidden = !layoutsOn || byMaterial === "";
  setText("sheet-counts-materials", byMaterial);
  document.getElementById("home-sheets-line").hidden = !layoutsOn;
  setText("home-sheets-label", figures.label);
  setText("home-sheets", `${figures.total}${figures.estimate ? " (estimate)" : ""}`);
  setText("home-sheet-materials", byMaterial);
}

export function initSheetCounts() {
  onChange(["job", "rows", "cells", "settings"], scheduleRefresh);
  // A package just built brings its layouts: the counts take them without asking again.
  onChange("generated", (doc) => {
    for (const kept of Array.isArray(doc.generated?.sheetLayouts)
      ? doc.generated.sheetLayouts
      : []) {
      if (typeof kept?.basis === "string" && Array.isArray(kept.sheets)) remember(kept);
    }
  });
}
