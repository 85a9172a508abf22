// The persisted text is exactly JSON.stringify's, before and after rows and texts change.
import { test } from "node:test";
import assert from "node:assert/strict";
import { documentJson } from "../../src/engine/document-json.js";
import { freshDocument, loadSampleJob } from "../../src/engine/job-document.js";
import { fixedClock } from "../support/fixtures.mjs";

test("the document text matches JSON.stringify through every kind of change", () => {
  const doc = freshDocument(fixedClock());
  loadSampleJob(doc, fixedClock());
  doc.generated.dxf["Long.dxf"] = '0\nSECTION\n"quoted"\t\u2028'.repeat(2000);
  doc.extraMember = { nested: [1, undefined, { skip: undefined, keep: "é" }] };
  const changes = [
    () => {},
    () => (doc.rows[0].width = "15.5"),
    () => (doc.rows[1].notes = 'He said "3/4"\n'),
    () => (doc.rows[2].extra = "carried along"),
    () => delete doc.rows[2].extra,
    () => doc.rows.splice(1, 1),
    () => doc.rows.push({ part: "Odd", qty: 3, nested: { a: 1 } }),
    () => (doc.rows[doc.rows.length - 1].nested.a = 2),
    () => (doc.generated.dxf["Long.dxf"] += "EOF"),
    () => (doc.settings.materials[0].name = "Changed"),
  ];
  for (const change of changes) {
    change();
    assert.equal(documentJson(doc), JSON.stringify(doc));
  }
});
