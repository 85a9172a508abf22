#!/usr/bin/env node
// Builds the production package of a job file without the window:
//   node tools/build-package.mjs JOB_FILE OUT_DIR
// writes each DXF, the label sheet and the report into OUT_DIR and prints their names.
import { mkdirSync, readFileSync, renameSync, rmSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { JOB_FILE_OPEN_FAILED, openJobFile } from "../src/engine/job/job-file.js";
import { labelsFileName, reportFileName } from "../src/engine/names.js";
import { checkedPackage } from "../src/engine/package.js";

function fail(message) {
  process.stderr.write(`${message}\n`);
  process.exit(1);
}

// Writes beside the target first, so a failed write never spoils an earlier good file.
function writeWhole(folder, name, text) {
  const target = join(folder, name);
  const temporary = `${target}.partial`;
  try {
    writeFileSync(temporary, text, "utf8");
    renameSync(temporary, target);
  } catch (error) {
    rmSync(temporary, { force: true });
    throw error;
  }
}

const [jobFile, outDir] = process.argv.slice(2);
if (!jobFile || !outDir) fail("Usage: node tools/build-package.mjs JOB_FILE OUT_DIR");

let text;
try {
  text = readFileSync(jobFile, "utf8");
} catch {
  fail(JOB_FILE_OPEN_FAILED);
}
const opened = openJobFile(text);
if (!opened.ok) fail(JOB_FILE_OPEN_FAILED);

const state = opened.state;
// The page's rules: no pieces, more than a package holds, or a DXF that does not read back
// writes nothing. The job file's settings choose the DXF form, as in the page.
const checked = checkedPackage(state);
if (!checked.ok) fail(checked.notice);
const generated = checked.generated;

const files = [
  ...Object.entries(generated.dxf),
  [labelsFileName(state), generated.labels],
  [reportFileName(state), generated.report],
];
try {
  mkdirSync(outDir, { recursive: true });
  for (const [name, content] of files) {
    writeWhole(outDir, name, content);
    process.stdout.write(`${name}\n`);
  }
} catch (error) {
  fail(`Could not write the package into ${outDir}: ${error.message}`);
}
