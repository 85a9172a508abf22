// The sheet counts the production and home screens show with sheet layouts on: the sheets the
// engine laid the pieces out on, per material and in total, where an answer for the cut list
// as it is now is known, and an estimate marked as one where it is not (a layout still on its
// way, no desktop program, a refused layout). The counts are kept with the document under a
// short key of each request, so a restart shows them at once.
import { pieceRuns } from "../cut-list.js";
import { materialName } from "../names.js";
import { requestBasis, sheetLayoutRequests } from "./sheet-layout.js";

// Why a count is an estimate.
export const COUNT_NOTES = Object.freeze({
  laidOut: "laid out",
  pending: "estimate · laying out…",
  desktop: "estimate · sheet layouts need the desktop program",
  refused: "estimate · Build CNC Files lists what does not fit",
  failed: "estimate · the sheet layout failed",
});

// A short key of a request's basis (53 bits, as hexadecimal): two requests with the same key
// are taken for the same. Kept with the document instead of the basis, which for a large job
// is as long as its cut list.
export function basisKey(basis) {
  let h1 = 0xdeadbeef;
  let h2 = 0x41c6ce57;
  for (let i = 0; i < basis.length; i += 1) {
    const code = basis.charCodeAt(i);
    h1 = Math.imul(h1 ^ code, 2654435761);
    h2 = Math.imul(h2 ^ code, 1597334677);
  }
  h1 = Math.imul(h1 ^ (h1 >>> 16), 2246822507) ^ Math.imul(h2 ^ (h2 >>> 13), 3266489909);
  h2 = Math.imul(h2 ^ (h2 >>> 16), 2246822507) ^ Math.imul(h1 ^ (h1 >>> 13), 3266489909);
  return (4294967296 * (2097151 & h2) + (h1 >>> 0)).toString(16);
}

// What a layout of each group's material is kept under while the cut list changes.
export function unitName(group, material) {
  return `${group}\u0000${material}`;
}

// The layouts the counts need: per group and material its request, basis and key; or
// { ok: false } when the layouts are refused (see sheetLayoutRequests).
export function countRequests(state) {
  const asked = sheetLayoutRequests(state, pieceRuns(state));
  if (!asked.ok) return { ok: false };
  return {
    ok: true,
    units: asked.requests.map(({ group, material, request }) => {
      const basis = requestBasis(request);
      return {
        group,
        material,
        request,
        basis,
        key: basisKey(basis),
        name: unitName(group, material),
      };
    }),
  };
}

// What the counts are now: `status` one of the COUNT_NOTES keys, and per unit its material and
// sheets, `laidOut` when they answer the request of the cut list as it is, else the unit's
// last count (while pending) or null. `known`: key → sheets; `last`: unit name → sheets.
export function countsOf(units, known, last, status) {
  return {
    status,
    units: units.map((unit) => {
      if (known.has(unit.key)) {
        return { material: unit.material, sheets: known.get(unit.key), laidOut: true };
      }
      const previous = status === "pending" ? last.get(unit.name) : undefined;
      return { material: unit.material, sheets: previous ?? null, laidOut: false };
    }),
  };
}

// The figures to show from the statistics (shopStatistics) and the counts (countsOf), or from
// the statistics alone while sheet layouts are off (counts null): the label, the total, the
// note and per material its sheets and whether they are an estimate.
export function sheetFigures(stats, counts) {
  const byMaterial = new Map();
  for (const group of stats.sheetGroups) {
    byMaterial.set(group.material, { laid: 0, estimate: group.sheets, seen: false, known: true });
  }
  for (const unit of counts?.units ?? []) {
    const entry = byMaterial.get(unit.material);
    // A material the rows no longer hold (the counts are of a moment ago).
    if (!entry) continue;
    entry.seen = true;
    if (unit.sheets === null) entry.known = false;
    else entry.laid += unit.sheets;
    if (!unit.laidOut) entry.pending = true;
  }
  const materials = [];
  let total = 0;
  let estimate = counts === null || counts.status !== "laidOut";
  for (const [material, entry] of byMaterial) {
    const counted = entry.seen && entry.known;
    const laidOut = counted && !entry.pending;
    const sheets = counted ? entry.laid : entry.estimate;
    if (!laidOut) estimate = true;
    total += sheets;
    materials.push({ name: materialName(material), sheets, estimate: !laidOut });
  }
  if (counts === null) return { label: "Sheets Est.", total, note: "", estimate: true, materials };
  return {
    label: estimate ? "Sheets Est." : "Sheets",
    total,
    note: COUNT_NOTES[estimate && counts.status === "laidOut" ? "pending" : counts.status],
    estimate,
    materials,
  };
}

// "White Melamine 3 · MDF 1 (estimate)".
export function materialCountsText(materials) {
  return materials
    .map(({ name, sheets, estimate }) => `${name} ${sheets}${estimate ? " (estimate)" : ""}`)
    .join(" · ");
}

// The record kept with the document: per unit its name parts, key and sheets.
export function keptCounts(units, known) {
  return units
    .filter((unit) => known.has(unit.key))
    .map((unit) => ({
      group: unit.group,
      material: unit.material,
      key: unit.key,
      sheets: known.get(unit.key),
    }));
}

// The keys and last counts a kept record (from the document) gives; anything malformed is
// left out.
export function readKeptCounts(record) {
  const known = new Map();
  const last = new Map();
  for (const entry of Array.isArray(record) ? record : []) {
    if (typeof entry?.key !== "string" || !Number.isInteger(entry.sheets)) continue;
    known.set(entry.key, entry.sheets);
    last.set(unitName(String(entry.group), String(entry.material)), entry.sheets);
  }
  return { known, last };
}
