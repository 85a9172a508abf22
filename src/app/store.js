// The page's one job document and the one path by which it changes. A view registers the
// redraw of what it shows under the topics it depends on; an operation changes the document
// through `change`, which persists it once and runs each registered redraw of the changed
// topics once, in the order the redraws were registered (the frame's, which shows the screen,
// after every view's, so a view loaded late still draws before its screen is shown). A large
// document is written once the frame after its changes has been drawn (several changes, one
// write), and typing into it once the typing pauses: writing a job with a big package takes
// longer than a keystroke may. Anything that depends on the write takes it first
// (`flushWrites`), as does the page when it is hidden or left.
import { keepInStore } from "../engine/job/persistence.js";

// What a change may touch:
//   job       the job header
//   rows      the cut-list rows as a list (replaced, added, or redrawn whole)
//   cells     values inside existing rows, typed into the grid that already shows them
//   settings  the settings, materials included
//   recent    the recent-jobs list
//   generated the production package
//   library   the Part Library and its part-job quantities
//   page      the screen shown (activePage)
export const topics = Object.freeze([
  "job",
  "rows",
  "cells",
  "settings",
  "recent",
  "generated",
  "library",
  "page",
]);

let documentInUse = null;
let storage = null;
let report = () => {};
let sequence = 0;
const redraws = [];
// Documents whose last written text was longer than this wait for the frame after a change.
const WRITE_LATER_ABOVE = 64 * 1024;
// The longest a write waits for a frame.
const FRAME_WAIT_MS = 250;
// Typing into a large document is written once it pauses this long, and during a long run of
// typing after the next frame once the first keystroke not yet written is this old, so the
// store never falls further behind.
const TYPING_PAUSE_MS = 300;
const TYPING_WAIT_MS = 3000;
let lastWrittenLength = 0;
let unwritten = false;
let unwrittenSince = 0;
let writeSlot = null;
let typingPause = null;
let flushingOnLeave = false;

function checked(names) {
  const list = typeof names === "string" ? [names] : [...names];
  for (const name of list) {
    if (!topics.includes(name)) throw new Error(`Unknown change topic: ${name}`);
  }
  return list;
}

// The job document in use. Views read it; they change it only through `change`.
export function jobDocument() {
  return documentInUse;
}

// `redraw(doc)` runs after every change to one of `names`. A redraw of the frame (`frame:
// true`, the screen shown) runs after the views' redraws, whenever they were registered.
export function onChange(names, redraw, { frame = false } = {}) {
  // `drawn`: it has drawn the document in use (see drawNewViews).
  const entry = { names: new Set(checked(names)), redraw, frame, drawn: false };
  const firstFrame = frame ? -1 : redraws.findIndex((other) => other.frame);
  if (firstFrame === -1) redraws.push(entry);
  else redraws.splice(firstFrame, 0, entry);
}

// Draws the document in use once with each redraw registered since it was last drawn whole, in
// redraw order: a view loaded after the start shows what the document holds now. Before the
// first document there is nothing to draw; `replaceDocument` draws them all.
export function drawNewViews() {
  if (documentInUse === null) return;
  for (const entry of redraws) {
    if (entry.drawn) continue;
    entry.drawn = true;
    entry.redraw(documentInUse);
  }
}

function writeNow() {
  cancelWriteSlot();
  unwritten = false;
  sequence += 1;
  const outcome = keepInStore(documentInUse, storage, sequence);
  lastWrittenLength = outcome.text.length;
  report({ ...outcome, sequence });
}

// Right after the next frame is drawn (a task queued from the frame's callback), or after a
// short while where no frame comes (a hidden page); under Node, on the next task.
function requestWriteSlot() {
  if (typeof globalThis.requestAnimationFrame !== "function") {
    const next = setTimeout(flushWrites, 0);
    return () => clearTimeout(next);
  }
  const fallback = setTimeout(flushWrites, FRAME_WAIT_MS);
  let afterFrame = null;
  const frame = globalThis.requestAnimationFrame(() => {
    afterFrame = setTimeout(flushWrites, 0);
  });
  return () => {
    clearTimeout(fallback);
    clearTimeout(afterFrame);
    globalThis.cancelAnimationFrame(frame);
  };
}

function cancelWriteSlot() {
  clearTimeout(typingPause);
  typingPause = null;
  if (writeSlot === null) return;
  writeSlot();
  writeSlot = null;
}

// Only values inside the rows changed: what typing changes.
const typedOnly = (names) => names.length > 0 && names.every((name) => name === "cells");

function save(names) {
  if (lastWrittenLength <= WRITE_LATER_ABOVE) {
    writeNow();
    return;
  }
  const now = Date.now();
  if (!unwritten) unwrittenSince = now;
  unwritten = true;
  if (writeSlot !== null) return;
  if (typedOnly(names) && now - unwrittenSince < TYPING_WAIT_MS) {
    clearTimeout(typingPause);
    typingPause = setTimeout(flushWrites, TYPING_PAUSE_MS);
    return;
  }
  clearTimeout(typingPause);
  typingPause = null;
  writeSlot = requestWriteSlot();
}

// Writes the document now when a change has not been written yet. The page calls it before
// it is hidden or unloaded; the durable copy before it takes the last write.
export function flushWrites() {
  if (unwritten) writeNow();
  else cancelWriteSlot();
}

function redraw(names) {
  for (const entry of redraws) {
    if (names.some((name) => entry.names.has(name))) entry.redraw(documentInUse);
  }
}

function finish(list) {
  save(list);
  redraw(list);
}

// Ends a change already made to the document: persists it and redraws the views of `names`.
export function commit(names) {
  finish(checked(names));
}

// Runs `mutate(doc)`, then commits `names`; returns what `mutate` returned. Unknown topics are
// refused before anything changes.
export function change(names, mutate) {
  const list = checked(names);
  const result = mutate(documentInUse);
  finish(list);
  return result;
}

// Makes `doc` the job document (start-up, an opened job file) and redraws every view.
export function replaceDocument(doc) {
  flushWrites();
  documentInUse = doc;
  // Another document: written at once, which also tells its size.
  lastWrittenLength = 0;
  commit(topics);
  for (const entry of redraws) entry.drawn = true;
}

// Where the document is kept, the sequence number of the last write, and who hears how each
// write went: `kept({ kept, text, sequence })` after every write (see keepInStore). The work
// stays on screen whatever the store does; the listener tells the user and keeps other copies.
export function keepIn(pageStorage, kept, lastSequence = 0) {
  storage = pageStorage;
  report = kept;
  sequence = lastSequence;
  if (typeof globalThis.addEventListener === "function" && !flushingOnLeave) {
    flushingOnLeave = true;
    globalThis.addEventListener("pagehide", flushWrites);
    globalThis.addEventListener("visibilitychange", flushOnLeaving);
  }
}

function flushOnLeaving() {
  if (globalThis.document?.visibilityState === "hidden") flushWrites();
}

// The sequence number of the last write, every change written first.
export function writtenSequence() {
  flushWrites();
  return sequence;
}

// Makes `doc` the job document when another copy of it is newer: later writes count on from
// that copy's sequence number.
export function adoptNewerCopy(doc, copySequence) {
  flushWrites();
  sequence = Math.max(sequence, copySequence);
  replaceDocument(doc);
}
