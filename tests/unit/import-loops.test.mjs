// The page's modules import one another without loops: a loop makes the order in which
// modules run depend on which one is asked for first.
import { test } from "node:test";
import assert from "node:assert/strict";
import { readdirSync, readFileSync } from "node:fs";
import { dirname, join, relative, resolve } from "node:path";
import { fileURLToPath } from "node:url";

const root = resolve(dirname(fileURLToPath(import.meta.url)), "../../src");

function modules(folder) {
  return readdirSync(folder, { withFileTypes: true }).flatMap((entry) => {
    const path = join(folder, entry.name);
    if (entry.isDirectory()) return modules(path);
    return entry.name.endsWith(".js") ? [path] : [];
  });
}

// Static imports and re-exports; import() loads later and cannot take part in a loop.
function importsOf(source) {
  const found = source.matchAll(/^\s*(?:import|export)\s[^;]*?\bfrom\s*["']([^"']+)["']/gms);
  const bare = source.matchAll(/^\s*import\s*["']([^"']+)["']/gm);
  return [...found, ...bare].map((match) => match[1]).filter((path) => path.startsWith("."));
}

// A loop as the list of modules along it, or null.
function findLoop(graph) {
  const state = new Map(); // module -> "open" | "done"
  const path = [];
  const visit = (module) => {
    if (state.get(module) === "done") return null;
    if (state.get(module) === "open") return [...path.slice(path.indexOf(module)), module];
    state.set(module, "open");
    path.push(module);
    for (const next of graph.get(module) ?? []) {
      const loop = visit(next);
      if (loop) return loop;
    }
    path.pop();
    state.set(module, "done");
    return null;
  };
  for (const module of graph.keys()) {
    const loop = visit(module);
    if (loop) return loop;
  }
  return null;
}

test("a loop is found wherever it closes, and a shared import is no loop", () => {
  const graph = (edges) => new Map(Object.entries(edges));
  assert.deepEqual(findLoop(graph({ a: ["b"], b: ["c"], c: ["b"] })), ["b", "c", "b"]);
  assert.deepEqual(findLoop(graph({ a: ["a"] })), ["a", "a"]);
  assert.equal(findLoop(graph({ a: ["b", "c"], b: ["c"], c: [] })), null);
  assert.deepEqual(
    importsOf(
      `import { x } from "./a.js";\nimport {\n  y,\n} from "../b.js";\nexport { z } from "./c.js";\nimport "./d.js";\nconst later = () => import("./e.js");`,
    ),
    ["./a.js", "../b.js", "./c.js", "./d.js"],
  );
});

test("the page's modules import one another without loops", () => {
  const graph = new Map();
  for (const file of modules(root)) {
    const imports = importsOf(readFileSync(file, "utf8")).map((path) =>
      relative(root, resolve(dirname(file), path)),
    );
    graph.set(relative(root, file), imports);
  }
  assert.ok(graph.has("app/main.js"));
  const loop = findLoop(graph);
  assert.equal(loop, null, `import loop: ${loop?.join(" → ")}`);
});
