// The page's one job document and the one path by which it changes. A view registers the
// redraw of what it shows under the topics it depends on; an operation changes the document
// through `change`, which persists it once and runs each registered redraw of the changed
// topics once, in the order the redraws were registered.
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

// `redraw(doc)` runs after every change to one of `names`.
export function onChange(names, redraw) {
  redraws.push({ names: new Set(checked(names)), redraw });
}

function save() {
  sequence += 1;
  report({ ...keepInStore(documentInUse, storage, sequence), sequence });
}

function redraw(names) {
  for (const entry of redraws) {
    if (names.some((name) => entry.names.has(name))) entry.redraw(documentInUse);
  }
}

function finish(list) {
  save();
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
  documentInUse = doc;
  commit(topics);
}

// Where the document is kept, the sequence number of the last write, and who hears how each
// write went: `kept({ kept, text, sequence })` after every write (see keepInStore). The work
// stays on screen whatever the store does; the listener tells the user and keeps other copies.
export function keepIn(pageStorage, kept, lastSequence = 0) {
  storage = pageStorage;
  report = kept;
  sequence = lastSequence;
}

// The sequence number of the last write.
export function writtenSequence() {
  return sequence;
}

// Makes `doc` the job document when another copy of it is newer: later writes count on from
// that copy's sequence number.
export function adoptNewerCopy(doc, copySequence) {
  sequence = Math.max(sequence, copySequence);
  replaceDocument(doc);
}
