// The modules the page's start reaches from app/main.js through static imports, as paths under
// the page's folder. Modules loaded with import() are not among them.
import { readFileSync } from "node:fs";
import { dirname, join, relative } from "node:path";

export function startModules(pageRoot) {
  const found = new Set();
  const visit = (file) => {
    const path = relative(pageRoot, file);
    if (found.has(path)) return;
    found.add(path);
    const text = readFileSync(file, "utf8");
    for (const match of text.matchAll(/^(?:import|export)\s[^;]*?from\s+"([^"]+)"/gms)) {
      visit(join(dirname(file), match[1]));
    }
  };
  visit(join(pageRoot, "app", "main.js"));
  return found;
}
