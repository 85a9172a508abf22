// Times reading cut lists from spreadsheet files at the row limit, and refusing hostile files
// (a million rows as CSV and as .xlsx, a zip bomb), with the heap each leaves grown. Prints
// milliseconds and megabytes; asserts nothing.
//   node --expose-gc bench/spreadsheet-files.bench.mjs
import { performance } from "node:perf_hooks";
import { readCutListFile } from "../src/engine/sheets/read-cut-list.js";
import { cutListCsv, writeCutListXlsx } from "../src/engine/sheets/write-cut-list.js";
import { sheetXml, workbookZip } from "../tests/support/zip-files.mjs";

const collect = () => globalThis.gc?.();
const megabytes = (bytes) => (bytes / (1024 * 1024)).toFixed(1);

function rows(count) {
  return Array.from({ length: count }, (_, i) => ({
    part: `Cabinet ${Math.floor(i / 8) + 1} part ${i}`,
    material: i % 3 === 0 ? "Maple Plywood" : "White Melamine",
    qty: String(1 + (i % 4)),
    width: `${10 + (i % 13)} 1/2`,
    length: String(20 + (i % 17) * 1.25),
    notes: i % 5 === 0 ? "Grain up" : "",
  }));
}

function time(label, bytes, name) {
  collect();
  const heapBefore = process.memoryUsage().heapUsed;
  const started = performance.now();
  const read = readCutListFile(bytes, name);
  const ms = performance.now() - started;
  const grown = process.memoryUsage().heapUsed - heapBefore;
  const outcome = read.ok ? `${read.rows.length} rows` : read.notice;
  console.log(
    `${label.padEnd(34)} ${megabytes(bytes.length).padStart(6)} MB file ` +
      `${ms.toFixed(0).padStart(6)} ms  heap +${megabytes(Math.max(0, grown))} MB  ${outcome}`,
  );
}

const atLimit = rows(19999);
let started = performance.now();
const xlsx = writeCutListXlsx(atLimit);
console.log(`writing 19,999 rows as .xlsx: ${(performance.now() - started).toFixed(0)} ms`);
started = performance.now();
const csv = new TextEncoder().encode(cutListCsv(atLimit));
console.log(`writing 19,999 rows as CSV: ${(performance.now() - started).toFixed(0)} ms`);

time("19,999 rows, .xlsx", xlsx, "year.xlsx");
time("19,999 rows, CSV", csv, "year.csv");
time("1,000,000 rows, CSV", new TextEncoder().encode("Door,2\n".repeat(1000000)), "m.csv");
const million = sheetXml(1000000, (r) => `<c r="A${r + 1}"><v>${r}</v></c>`);
time("1,000,000 rows, .xlsx", workbookZip(million), "million.xlsx");
const bomb = workbookZip(Buffer.alloc(64 * 1024 * 1024, 0x20), { descriptor: true });
time("64 MB of spaces packed (zip bomb)", bomb, "bomb.xlsx");
time("3 GB declared", workbookZip("<x/>", { declared: 3 * 1024 ** 3 }), "declared.xlsx");
