// Drawing units of stored parts: the label shown beside a drawing's size, the check that one
// material's job DXF would not combine drawings made in different units, and the warning for
// drawings made in units other than the job's.
import { jobUnits, unitSystem } from "../units.js";
import { textOf } from "../values.js";

// What the native analysis reports from the drawing's header; anything else counts as unknown.
const KNOWN_UNITS = new Set(["in", "mm", "cm", "m", "ft"]);

export function drawingUnits(part) {
  const units = textOf(part?.units);
  return KNOWN_UNITS.has(units) ? units : "";
}

// Per material, the parts of the build whose drawings state different units. Drawings that
// state no units are left out: nothing says they differ. `rows` are part-job rows.
export function mixedUnitMaterials(rows) {
  const byMaterial = new Map();
  for (const row of rows) {
    const units = drawingUnits(row.part);
    if (units === "") continue;
    if (!byMaterial.has(row.material)) byMaterial.set(row.material, []);
    const parts = byMaterial.get(row.material);
    if (!parts.some((entry) => entry.part === row.part)) {
      parts.push({ part: row.part, partNumber: textOf(row.partNumber), units });
    }
  }
  const mixed = [];
  for (const [material, parts] of byMaterial) {
    if (new Set(parts.map((entry) => entry.units)).size > 1) mixed.push({ material, parts });
  }
  return mixed;
}

// The question asked before such a build goes ahead, naming the drawings and their units.
export function mixedUnitsQuestion(mixed) {
  const lines = mixed.map(
    ({ material, parts }) =>
      `${material}: ${parts.map((entry) => `${entry.partNumber} (${entry.units})`).join(", ")}.`,
  );
  return [
    "These DXFs would combine drawings made in different units:",
    ...lines,
    "Their sizes will not match in the combined file. Build anyway?",
  ].join("\n");
}

// What a generated-file record says about drawings scaled to the file's unit (DXF for CAM),
// naming each with its own units: "" when none was.
export function convertedDrawingsText(record) {
  const converted = Array.isArray(record?.convertedDrawings) ? record.convertedDrawings : [];
  if (converted.length === 0) return "";
  const target = textOf(converted[0]?.toUnits);
  const names = converted.map(
    (entry) => `${textOf(entry?.partNumber)} (${textOf(entry?.fromUnits)})`,
  );
  return `Converted to ${target}: ${names.join(", ")}.`;
}

// Whether a part's drawing states units other than the job's. A drawing that states none is
// taken as drawn in the job's units.
export function differsFromJobUnits(part, settings) {
  const units = drawingUnits(part);
  return units !== "" && units !== jobUnits(settings);
}

// The tooltip of such a drawing's units in the list.
export function jobUnitsNote(part, settings) {
  return `Drawn in ${drawingUnits(part)}; this job is in ${unitSystem(settings).name}.`;
}

// What the build notice adds when drawings of the build state units other than the job's,
// naming each part once: "" when none does.
export function jobUnitsWarning(rows, settings) {
  const named = [];
  for (const row of rows) {
    if (!differsFromJobUnits(row.part, settings)) continue;
    const name = `${textOf(row.partNumber)} (${drawingUnits(row.part)})`;
    if (!named.includes(name)) named.push(name);
  }
  if (named.length === 0) return "";
  return ` Not drawn in this job's ${unitSystem(settings).name}: ${named.join(", ")}.`;
}
