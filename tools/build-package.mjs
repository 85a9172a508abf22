#!/usr/bin/env node
// Builds the production package of a job file without the window:
//   node tools/build-package.mjs JOB_FILE OUT_DIR
// writes each DXF, the label sheet and the report into OUT_DIR and prints their names.
// A job that lays its pieces out on sheets asks kerfwise-cli for the layouts: the program
// named by KERFWISE_CLI, else the one in the repository's build folder.
import { spawnSync } from "node:child_process";
import { existsSync, mkdirSync, readFileSync, renameSync, rmSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import { JOB_FILE_OPEN_FAILED, openJobFile } from "../src/engine/job/job-file.js";
import { cuttingListFileName, labelsFileName, reportFileName } from "../src/engine/names.js";
import {
  keptAnswer,
  sheetLayoutRequests,
  sheetLayoutsOn,
} from "../src/engine/layout/sheet-layout.js";
import { pieceRuns } from "../src/engine/cut-list.js";
import { checkedPackage, packageRefusal } from "../src/engine/package.js";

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

const REPOSITORY_CLI = fileURLToPath(
  new URL("../build/desktop/src/cli/kerfwise-cli", import.meta.url),
);

function layoutProgram() {
  const named = process.env.KERFWISE_CLI;
  if (named) {
    if (!existsSync(named)) fail(`KERFWISE_CLI names ${named}, which does not exist.`);
    return named;
  }
  if (existsSync(REPOSITORY_CLI)) return REPOSITORY_CLI;
  fail(
    "Sheet layouts need kerfwise-cli: set KERFWISE_CLI to its path, or build it into the " +
      `repository's build folder (${REPOSITORY_CLI}).`,
  );
}

// The engine's answers to the package's layout requests, in their order.
function layOutSheets(state) {
  const asked = sheetLayoutRequests(state, pieceRuns(state));
  if (!asked.ok) fail(asked.notice);
  const program = layoutProgram();
  return asked.requests.map(({ request }) => {
    const result = spawnSync(program, ["lay_out_sheets", "-"], {
      input: JSON.stringify(request),
      encoding: "utf8",
      maxBuffer: 256 * 1024 * 1024,
    });
    if (result.error) fail(`Could not run ${program}: ${result.error.message}`);
    if (result.status !== 0) fail(`Sheet layout failed: ${result.stderr.trim()}`);
    return keptAnswer(request, JSON.parse(result.stdout));
  });
}

const state = opened.state;
// The page's rules: no pieces, more than a package holds, or a DXF that does not read back
// writes nothing. The job file's settings choose the DXF form, as in the page.
const refusal = packageRefusal(state);
if (refusal !== "") fail(refusal);
const answers = sheetLayoutsOn(state.settings) ? layOutSheets(state) : null;
const checked = checkedPackage(state, answers);
if (!checked.ok) fail(checked.notice);
const generated = checked.generated;

const files = [
  ...Object.entries(generated.dxf),
  [labelsFileName(state), generated.labels],
  [reportFileName(state), generated.report],
  ...(generated.cuttingList ? [[cuttingListFileName(state), generated.cuttingList]] : []),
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
