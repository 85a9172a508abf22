// Keeps the list of module preloads in src/index.html in step with the page's imports. Without
// it the window fetches the modules one level of imports at a time, each fetch a round trip
// through the host's page scheme; with it every module is asked for while the page is parsed.
//   node tools/module-preloads.mjs          rewrites the list
//   node tools/module-preloads.mjs --check  exits 1 when the list is out of date
import { readFileSync, writeFileSync } from "node:fs";
import { dirname, join, relative, resolve } from "node:path";
import { fileURLToPath } from "node:url";

export const pageRoot = resolve(dirname(fileURLToPath(import.meta.url)), "..", "src");
const BEGIN = "<!-- module preloads: node tools/module-preloads.mjs -->";
const END = "<!-- end of module preloads -->";
// Static imports and re-exports; the page has no dynamic imports.
const SPECIFIER =
  /^\s*(?:import|export)\b[^"';]*?\bfrom\s*["']([^"']+)["']|^\s*import\s*["']([^"']+)["']/gm;

// Every module `entry` imports, directly or not, dependencies before the modules that import
// them, as paths relative to the page's folder.
export function pageModules(entry = join(pageRoot, "app", "main.js")) {
  const order = [];
  const seen = new Set();
  const visit = (file) => {
    if (seen.has(file)) return;
    seen.add(file);
    for (const match of readFileSync(file, "utf8").matchAll(SPECIFIER)) {
      visit(resolve(dirname(file), match[1] ?? match[2]));
    }
    order.push(file);
  };
  visit(entry);
  return order.map((file) => relative(pageRoot, file).split("\\").join("/"));
}

export function preloadBlock(modules, indent = "    ") {
  const links = modules.map((path) => `${indent}<link rel="modulepreload" href="${path}" />`);
  return [BEGIN, ...links, `${indent}${END}`].join("\n");
}

// The page's HTML with its preload list made current.
export function withCurrentPreloads(html, modules = pageModules()) {
  const begin = html.indexOf(BEGIN);
  const end = html.indexOf(END);
  if (begin < 0 || end < begin) throw new Error(`src/index.html has no "${BEGIN}" block`);
  return html.slice(0, begin) + preloadBlock(modules) + html.slice(end + END.length);
}

if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const file = join(pageRoot, "index.html");
  const html = readFileSync(file, "utf8");
  const current = withCurrentPreloads(html);
  if (process.argv.includes("--check")) {
    if (current !== html) {
      console.error(
        "src/index.html: the module preloads are out of date; run node tools/module-preloads.mjs",
      );
      process.exit(1);
    }
  } else if (current !== html) {
    writeFileSync(file, current);
    console.log("src/index.html: module preloads brought up to date");
  }
}
