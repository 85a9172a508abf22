#!/usr/bin/env node
// Reads a cut list kept in a spreadsheet file as the window's import does and prints its rows:
//   node tools/import-cut-list.mjs FILE [--sheet NAME] [--format json|csv]
// json (the default) prints {"sheets", "sheet", "rows"}; csv prints the rows as CSV. A file
// that is refused prints its message on standard error and exits with 2; a file that cannot
// be read exits with 1.
import { readFileSync } from "node:fs";
import { basename } from "node:path";
import { readCutListFile } from "../src/engine/sheets/read-cut-list.js";
import { csvCell } from "../src/engine/sheets/csv.js";

const USAGE = "Usage: node tools/import-cut-list.mjs FILE [--sheet NAME] [--format json|csv]";

function stop(message, code) {
  process.stderr.write(`${message}\n`);
  process.exit(code);
}

function parseArguments(args) {
  const options = { file: null, sheet: undefined, format: "json" };
  for (let i = 0; i < args.length; i += 1) {
    const arg = args[i];
    if (arg === "--sheet" || arg === "--format") {
      if (i + 1 >= args.length) stop(USAGE, 2);
      options[arg.slice(2)] = args[(i += 1)];
    } else if (arg.startsWith("--") || options.file !== null) {
      stop(USAGE, 2);
    } else {
      options.file = arg;
    }
  }
  if (options.file === null || !["json", "csv"].includes(options.format)) stop(USAGE, 2);
  return options;
}

const options = parseArguments(process.argv.slice(2));
let bytes;
try {
  bytes = readFileSync(options.file);
} catch (error) {
  stop(`Could not read ${options.file}: ${error.message}`, 1);
}
const read = readCutListFile(bytes, basename(options.file), { sheet: options.sheet });
if (!read.ok) stop(read.notice, 2);
if (options.format === "json") {
  const { sheets, sheet, rows } = read;
  process.stdout.write(`${JSON.stringify({ sheets, sheet, rows })}\n`);
} else {
  for (const row of read.rows) process.stdout.write(`${row.map(csvCell).join(",")}\n`);
}
