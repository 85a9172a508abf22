// What the report and labels say of a job's stock: the sheets of each size and the offcuts a
// material's layouts take, and a material's thickness. Said only when there is more than one
// size, an offcut or a thickness, so a job of one size per material reads as it always did.
import { materialByName } from "../cut-list.js";
import { fmt } from "../values.js";
import { materialThickness, stockSizes } from "./stock-sizes.js";

// The material as a label names it: with its thickness when one is set ("MDF, 3/4").
export function materialLabelText(state, material) {
  const thickness = materialThickness(materialByName(state, material));
  return thickness === "" ? material : `${material}, ${thickness}`;
}

// Lines under a group's sheet count: "  2 x 49 x 97 (3/4)", "  1 offcut: K-12 (24 x 30)".
export function stockBreakdown(state, sheets) {
  const sizes = new Map();
  const offcuts = [];
  let thick = false;
  for (const sheet of sheets) {
    if (sheet.offcut !== undefined) {
      offcuts.push(`${sheet.offcut} (${fmt(sheet.width)} x ${fmt(sheet.length)})`);
      continue;
    }
    const key = `${sheet.material}\u0000${sheet.size ?? 0}`;
    const size = stockSizes(materialByName(state, sheet.material), state.settings)[sheet.size ?? 0];
    const thickness = size?.thickness ?? "";
    if (thickness !== "") thick = true;
    if (!sizes.has(key)) sizes.set(key, { sheet, thickness, count: 0 });
    sizes.get(key).count += 1;
  }
  if (sizes.size <= 1 && offcuts.length === 0 && !thick) return [];
  const lines = [...sizes.values()].map(({ sheet, thickness, count }) => {
    const of = thickness === "" ? "" : ` (${thickness})`;
    return `  ${count} x ${fmt(sheet.width)} x ${fmt(sheet.length)}${of}`;
  });
  if (offcuts.length > 0) {
    lines.push(
      `  ${offcuts.length} offcut${offcuts.length === 1 ? "" : "s"}: ${offcuts.join(", ")}`,
    );
  }
  return lines;
}
