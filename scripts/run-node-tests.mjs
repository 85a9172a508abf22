// Runs node's test runner on one folder's *.test.mjs files, one file at a time (browser and
// window tests each start their own browser or program and must not overlap).
import { readdirSync } from "node:fs";
import { join } from "node:path";
import { spawnSync } from "node:child_process";

const folder = process.argv[2];
const files = readdirSync(folder)
  .filter((name) => name.endsWith(".test.mjs"))
  .sort()
  .map((name) => join(folder, name));
if (files.length === 0) {
  console.log(`no test files in ${folder}`);
  process.exit(0);
}
const result = spawnSync(process.execPath, ["--test", "--test-concurrency=1", ...files], {
  stdio: "inherit",
});
process.exit(result.status ?? 1);
