#!/usr/bin/env node
// Writes a job file's cut list as a spreadsheet file, as the window's export does:
//   node tools/export-cut-list.mjs JOB_FILE OUT_FILE
// OUT_FILE ends in .xlsx (a workbook) or .csv. The file is written beside the target first,
// so a failed write never spoils an earlier good file.
import { readFileSync, renameSync, rmSync, writeFileSync } from "node:fs";
import { JOB_FILE_OPEN_FAILED, openJobFile } from "../src/engine/job/job-file.js";
import { cutListCsv, writeCutListXlsx } from "../src/engine/sheets/write-cut-list.js";

function stop(message, code) {
  process.stderr.write(`${message}\n`);
  process.exit(code);
}

const [jobFile, outFile, ...rest] = process.argv.slice(2);
const kind = /\.(xlsx|csv)$/i.exec(outFile ?? "")?.[1].toLowerCase();
if (!jobFile || !kind || rest.length > 0) {
  stop("Usage: node tools/export-cut-list.mjs JOB_FILE OUT_FILE.xlsx|OUT_FILE.csv", 2);
}

let opened;
try {
  opened = openJobFile(readFileSync(jobFile, "utf8"));
} catch {
  stop(JOB_FILE_OPEN_FAILED, 1);
}
if (!opened.ok) stop(JOB_FILE_OPEN_FAILED, 1);

const rows = opened.state.rows;
const content = kind === "xlsx" ? writeCutListXlsx(rows) : cutListCsv(rows);
const temporary = `${outFile}.partial`;
try {
  writeFileSync(temporary, content);
  renameSync(temporary, outFile);
} catch (error) {
  rmSync(temporary, { force: true });
  stop(`Could not write ${outFile}: ${error.message}`, 1);
}
process.stdout.write(`${outFile}\n`);
