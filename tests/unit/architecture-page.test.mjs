// The architecture page names files by their paths; each must still be there, so the page
// cannot quietly describe a layout the code has left.
import { test } from "node:test";
import assert from "node:assert/strict";
import { existsSync, readFileSync } from "node:fs";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";

const root = resolve(dirname(fileURLToPath(import.meta.url)), "../..");
const page = readFileSync(join(root, "docs/architecture.md"), "utf8");

test("every path the architecture page names exists", () => {
  const named = [...page.matchAll(/`((?:src|desktop|tests|docs)\/[^`*]+)`/g)].map((m) => m[1]);
  const pictures = [...page.matchAll(/!\[[^\]]*\]\(([^)]+)\)/g)].map((m) => `docs/${m[1]}`);
  assert.ok(named.length > 10 && pictures.length === 1);
  const missing = [...named, ...pictures].filter((path) => !existsSync(join(root, path)));
  assert.deepEqual(missing, []);
});

test("the README links the architecture page from its top", () => {
  const readme = readFileSync(join(root, "README.md"), "utf8");
  const firstSection = readme.split("\n## ")[0];
  assert.match(firstSection, /\(docs\/architecture\.md\)/);
});
