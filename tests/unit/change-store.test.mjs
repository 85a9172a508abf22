import { test } from "node:test";
import assert from "node:assert/strict";
import { STORAGE_KEY } from "../../src/engine/job/persistence.js";
import { change, commit, keepIn, onChange, replaceDocument } from "../../src/app/store.js";
import { memoryStorage } from "../support/fixtures.mjs";

// The store is one per page; these cases share it and register their views once.
const storage = memoryStorage();
let refusals = 0;
keepIn(storage, (outcome) => {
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
