// Drawing units of stored parts: the label shown beside a drawing's size, and the check that
// one material's job DXF would not combine drawings made in different units.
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
