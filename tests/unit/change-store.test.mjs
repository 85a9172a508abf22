import { test } from "node:test";
import assert from "node:assert/strict";
import { STORAGE_KEY } from "../../src/engine/job/persistence.js";
import {
  change,
  commit,
  drawNewViews,
  keepIn,
  onChange,
  replaceDocument,
  writtenSequence,
} from "../../src/app/store.js";
import { memoryStorage } from "../support/fixtures.mjs";

// The store is one per page; these cases share it and register their views once.
const storage = memoryStorage();
let refusals = 0;
const writes = [];
keepIn(storage, (outcome) => {
  writes.push(JSON.parse(outcome.text));
  if (outcome.kept !== "whole") refusals += 1;
});
const drawn = [];
onChange(["rows", "cells"], (doc) => drawn.push(`stats ${doc.rows.length}`));
onChange("rows", () => drawn.push("grid"));
onChange("page", (doc) => drawn.push(`page ${doc.activePage}`));

function stored() {
  return JSON.parse(storage.map.get(STORAGE_KEY));
}

test("a change persists once and redraws each view of its topics once, in registration order", () => {
  replaceDocument({ rows: [], activePage: "home" });
  assert.deepEqual(drawn.splice(0), ["stats 0", "grid", "page home"]);
  const result = change(["cells", "rows", "page"], (doc) => {
    doc.rows.push({ part: "Top" });
    doc.activePage = "production";
    return "done";
  });
  assert.equal(result, "done");
  assert.deepEqual(drawn.splice(0), ["stats 1", "grid", "page production"]);
  assert.deepEqual(stored(), { rows: [{ part: "Top" }], activePage: "production" });
  change("cells", (doc) => (doc.rows[0].part = "Side"));
  assert.deepEqual(drawn.splice(0), ["stats 1"]);
  assert.equal(stored().rows[0].part, "Side");
  commit([]);
  assert.deepEqual(drawn.splice(0), []);
});

test("an unknown topic is refused before anything changes", () => {
  const doc = { rows: [], activePage: "home" };
  replaceDocument(doc);
  drawn.splice(0);
  assert.throws(() => change("rowz", (doc) => doc.rows.push({})), /Unknown change topic: rowz/);
  assert.throws(() => onChange(["rows", "pages"], () => {}), /pages/);
  assert.deepEqual(doc.rows, []);
  assert.deepEqual(stored().rows, []);
  assert.deepEqual(drawn, []);
});

test("a large document is written once after a burst of changes, at once when it is needed", (t) => {
  t.mock.timers.enable({ apis: ["setTimeout", "Date"] });
  const notes = "n".repeat(70_000);
  replaceDocument({ rows: [{ part: "" }], activePage: "home", notes });
  writes.splice(0);
  drawn.splice(0);
  const typed = () => writes.splice(0).map((doc) => doc.rows[0]?.part ?? "none");
  for (const part of ["S", "Si", "Side"]) change("cells", (doc) => (doc.rows[0].part = part));
  // Drawn at once, written once the typing pauses: the store still holds the document before
  // the typing, after the next frame too.
  assert.deepEqual(drawn.splice(0), ["stats 1", "stats 1", "stats 1"]);
  t.mock.timers.tick(200);
  assert.equal(stored().rows[0].part, "");
  change("cells", (doc) => (doc.rows[0].part = "Sides"));
  t.mock.timers.tick(200);
  assert.deepEqual(typed(), []);
  t.mock.timers.tick(100);
  assert.deepEqual(typed(), ["Sides"]);
  assert.equal(stored().rows[0].part, "Sides");

  // Typing that never pauses is still written, once its first unwritten key is old enough.
  for (let key = 1; key <= 40; key += 1) {
    change("cells", (doc) => (doc.rows[0].part = `Side ${key}`));
    t.mock.timers.tick(100);
  }
  assert.deepEqual(typed(), ["Side 31"]);
  t.mock.timers.tick(300);
  assert.deepEqual(typed(), ["Side 40"]);

  // Another change than typing is written after the next frame, with the typing before it.
  change("cells", (doc) => (doc.rows[0].part = "Top"));
  change("rows", (doc) => doc.rows.push({ part: "Shelf" }));
  t.mock.timers.tick(0);
  assert.deepEqual(typed(), ["Top"]);
  assert.equal(stored().rows.length, 2);

  // Asking for the last write's sequence number writes what is waiting first.
  const before = writtenSequence();
  change("cells", (doc) => (doc.rows[0].part = "Top"));
  assert.equal(writtenSequence(), before + 1);
  assert.equal(stored().rows[0].part, "Top");

  // Another document replacing this one: the waiting change is written before it, and a small
  // document is written at once again.
  change("cells", (doc) => (doc.rows[0].part = "Back"));
  replaceDocument({ rows: [], activePage: "home" });
  assert.deepEqual(typed(), ["Top", "Back", "none"]);
  change("rows", (doc) => doc.rows.push({ part: "Shelf" }));
  assert.equal(stored().rows[0].part, "Shelf");
  assert.equal(writes.length, 1);
  t.mock.timers.tick(1000);
  assert.equal(writes.length, 1);
});

test("a refused write is reported and the redraws still run", () => {
  replaceDocument({ rows: [], activePage: "home" });
  drawn.splice(0);
  const before = refusals;
  storage.setItem = () => {
    throw new Error("QuotaExceededError");
  };
  change("rows", (doc) => doc.rows.push({}));
  assert.equal(refusals, before + 1);
  assert.deepEqual(drawn.splice(0), ["stats 1", "grid"]);
});

// Registers views for good: keep it the file's last case.
test("a view registered late draws the document in use once, before the frame's redraw", () => {
  replaceDocument({ rows: [], activePage: "home" });
  onChange("page", (doc) => drawn.push(`frame ${doc.activePage}`), { frame: true });
  drawn.splice(0);
  drawNewViews();
  assert.deepEqual(drawn.splice(0), ["frame home"]);
  onChange(["rows", "page"], (doc) => drawn.push(`late ${doc.rows.length}`));
  drawNewViews();
  drawNewViews();
  assert.deepEqual(drawn.splice(0), ["late 0"]);
  change(["rows", "page"], (doc) => {
    doc.rows.push({ part: "Top" });
    doc.activePage = "parts";
  });
  assert.deepEqual(drawn.splice(0), ["stats 1", "grid", "page parts", "late 1", "frame parts"]);
  replaceDocument({ rows: [], activePage: "home" });
  drawn.splice(0);
  drawNewViews();
  assert.deepEqual(drawn, []);
});
