import { test } from "node:test";
import assert from "node:assert/strict";
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { basename, join } from "node:path";
import { pageModules, pageRoot, withCurrentPreloads } from "../../tools/module-preloads.mjs";

test("the page's preload list names every module it imports and nothing else", () => {
  const html = readFileSync(join(pageRoot, "index.html"), "utf8");
  const listed = [...html.matchAll(/<link rel="modulepreload" href="([^"]+)"/g)].map((m) => m[1]);
  assert.deepEqual(
    [...listed].sort(),
    [...pageModules()].sort(),
    "src/index.html is out of date: run node tools/module-preloads.mjs",
  );
  assert.equal(withCurrentPreloads(html), html);
});

test("imports are followed through every form the page writes them in, dependencies first", () => {
  const root = mkdtempSync(join(tmpdir(), "kerfwise-preloads-"));
  try {
    mkdirSync(join(root, "app"));
    const files = {
      "app/main.js":
        'import {\n  a,\n  b,\n} from "./a.js";\nimport "../side.js";\nexport { c } from "./c.js";\n',
      "app/a.js":
        "import { c } from './c.js';\nexport const a = c;\n// import { x } from './not-a-module.js' is only a comment line\n",
      "app/c.js": "export const c = 'from \"./nowhere.js\"';\n",
      "side.js": "",
    };
    for (const [name, text] of Object.entries(files)) writeFileSync(join(root, name), text);
    const order = pageModules(join(root, "app", "main.js")).map((path) => basename(path));
    assert.deepEqual(order, ["c.js", "a.js", "side.js", "main.js"]);
  } finally {
    rmSync(root, { recursive: true, force: true });
  }
});
