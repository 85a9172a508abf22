// The copies a Part Library build places, in the order the builder places them, so that a
// picture of a job DXF can tell its copies apart and name the library row of each.
import { libraryOf } from "./library.js";

// The builder's material group of a request: trimmed, "Unspecified" when empty.
function groupName(material) {
  const name = String(material ?? "").trim();
  return name === "" ? "Unspecified" : name;
}

// { material: [{ row, entities }, one per copy] } for the requests sent to the builder; a
// group whose parts' entity counts are not known, or that places more than `limit` copies,
// is left out (its picture then names no rows).
export function libraryJobCopies(state, requests, limit = 20000) {
  const library = libraryOf(state);
  const rowOf = new Map(library.map((part, index) => [String(part?.libraryKey ?? ""), index]));
  const groups = {};
  const broken = new Set();
  for (const request of requests) {
    const quantity = Number(request.quantity) || 0;
    if (quantity <= 0) continue;
    const material = groupName(request.material);
    const row = rowOf.get(request.libraryKey);
    const entities = Number(library[row]?.entityCount);
    const copies = (groups[material] ??= []);
    if (row === undefined || !(entities > 0) || copies.length + quantity > limit) {
      broken.add(material);
      continue;
    }
    for (let i = 0; i < quantity; i += 1) copies.push({ row, entities });
  }
  for (const material of broken) delete groups[material];
  return groups;
}
