// index.html asks for the start's modules at once. A module that joins the start without its
// link is fetched a level of imports late again; a link left behind after a module moved out
// of the start fetches code the start does not need.
import { test } from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { startModules } from "../support/start-modules.mjs";

const pageRoot = join(dirname(fileURLToPath(import.meta.url)), "..", "..", "src");

test("the page preloads exactly the modules its start imports", () => {
  const html = readFileSync(join(pageRoot, "index.html"), "utf8");
  const preloaded = [...html.matchAll(/<link rel="modulepreload" href="([^"]+)"/g)].map(
    ([, href]) => href,
  );
  assert.deepEqual(preloaded.toSorted(), [...startModules(pageRoot)].toSorted());
});
