// The Node tools that import a cut list from a spreadsheet file and export a job's cut list:
// what they print, their exit codes, and an earlier export kept when a later one fails.
import { test } from "node:test";
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import { freshDocument } from "../../src/engine/job/defaults.js";
import { jobFileText } from "../../src/engine/job/job-file.js";
import { readCutListFile } from "../../src/engine/sheets/read-cut-list.js";
import { cutListRow, fixedClock } from "../support/fixtures.mjs";

const root = fileURLToPath(new URL("../..", import.meta.url));
const kitchen = join(root, "tests/unit/fixtures/spreadsheets/kitchen.ods");

function tool(name, ...args) {
  return spawnSync(process.execPath, [join(root, "tools", name), ...args], { encoding: "utf8" });
}

function withFolder(body) {
  const folder = mkdtempSync(join(tmpdir(), "kerfwise-sheets-tool-"));
  try {
    body(folder);
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
}

test("import-cut-list prints a sheet's rows as JSON or CSV, and refusals with exit code 2", () => {
  const json = tool("import-cut-list.mjs", kitchen);
  assert.equal(json.status, 0, json.stderr);
  const { sheets, sheet, rows } = readCutListFile(readFileSync(kitchen), "kitchen.ods");
  assert.deepEqual(JSON.parse(json.stdout), { sheets, sheet, rows });

  const csv = tool("import-cut-list.mjs", kitchen, "--sheet", "Drawers", "--format", "csv");
  assert.equal(csv.status, 0, csv.stderr);
  assert.equal(csv.stdout, "Part,Width,Length\nDrawer Front,5.875,14.75\n");

  const cases = [
    [[kitchen, "--sheet", "Doors"], 2, '"kitchen.ods" has no sheet named "Doors".\n'],
    [[join(root, "README.md")], 2, /^"README\.md" is not a file Kerfwise imports/],
    [[kitchen, "--format", "xml"], 2, /^Usage: /],
    [[], 2, /^Usage: /],
    [[join(root, "no such file.xlsx")], 1, /^Could not read /],
  ];
  for (const [args, status, stderr] of cases) {
    const run = tool("import-cut-list.mjs", ...args);
    assert.equal(run.status, status, args.join(" "));
    if (typeof stderr === "string") assert.equal(run.stderr, stderr);
    else assert.match(run.stderr, stderr);
    assert.equal(run.stdout, "");
  }
});

test("export-cut-list writes the job's cut list as .xlsx or CSV and keeps an earlier file", () => {
  withFolder((folder) => {
    const doc = freshDocument(fixedClock());
    doc.rows = [cutListRow({ part: "Sink Base, left", width: "23 1/2" }), { part: "" }];
    const jobFile = join(folder, "job.json");
    writeFileSync(jobFile, jobFileText(doc));
    for (const name of ["cut list.xlsx", "cut list.csv"]) {
      const out = join(folder, name);
      const run = tool("export-cut-list.mjs", jobFile, out);
      assert.equal(run.status, 0, run.stderr);
      assert.equal(run.stdout, `${out}\n`);
      const back = tool("import-cut-list.mjs", out);
      assert.deepEqual(JSON.parse(back.stdout).rows.slice(1), [
        ["Sink Base, left", "MDF", "", "1", "23 1/2", "20"],
      ]);
    }

    const earlier = readFileSync(join(folder, "cut list.xlsx"));
    writeFileSync(join(folder, "broken.json"), "{ not json");
    const failed = tool(
      "export-cut-list.mjs",
      join(folder, "broken.json"),
      join(folder, "cut list.xlsx"),
    );
    assert.equal(failed.status, 1);
    assert.equal(failed.stderr, "That job file could not be opened.\n");
    assert.deepEqual(readFileSync(join(folder, "cut list.xlsx")), earlier);
    assert.equal(tool("export-cut-list.mjs", jobFile, join(folder, "cut list.ods")).status, 2);
  });
});
