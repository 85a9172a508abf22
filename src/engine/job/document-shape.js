// Laying a stored or opened record over the defaults, and putting right the members whose
// shape the rest of the page relies on.
import { topUpRows } from "../cut-list.js";
import { columns, rowWithMaterial } from "../row-record.js";
import { BLANK_ROW_COUNT, currentDefaultMaterial, emptyPackage, emptyPartJob } from "./defaults.js";

export function isPlainObject(value) {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

function deepCopy(value) {
  return value === undefined ? undefined : JSON.parse(JSON.stringify(value));
}

// Sets an own member even when its name is "__proto__", as JSON.parse would.
export function setMember(target, key, value) {
  Object.defineProperty(target, key, {
    value,
    writable: true,
    enumerable: true,
    configurable: true,
  });
}

// Lays the source's members over the base, key by key: known keys keep the base's order,
// unknown keys follow in the source's order.
export function overlay(base, source) {
  const result = base;
  for (const key of Object.keys(source)) setMember(result, key, deepCopy(source[key]));
  return result;
}

// A member of another shape than the page relies on is put right.
export function settleShapes(doc) {
  if (!Array.isArray(doc.rows)) doc.rows = [];
  const material = currentDefaultMaterial(doc);
  doc.rows = doc.rows.map((row) => (isPlainObject(row) ? row : rowWithMaterial(material)));
  // A row saved without some cells (by hand, or by an older version) reads them as empty.
  for (const row of doc.rows) {
    for (const key of columns) {
      if (row[key] === undefined || row[key] === null) row[key] = "";
    }
  }
  if (!Array.isArray(doc.partLibrary)) doc.partLibrary = [];
  if (!isPlainObject(doc.partJob)) doc.partJob = emptyPartJob();
  if (!isPlainObject(doc.partJob.quantities)) doc.partJob.quantities = {};
  if (!Array.isArray(doc.recentJobs)) doc.recentJobs = [];
  if (!isPlainObject(doc.generated)) doc.generated = emptyPackage();
  if (!isPlainObject(doc.generated.dxf)) doc.generated.dxf = {};
  topUpRows(doc, BLANK_ROW_COUNT);
  return doc;
}
