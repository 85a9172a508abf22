// A package's layouts take the inventory's offcuts of each material first; a material without
// offcuts is laid out as the background counts asked, so their answer serves.
import {
  keptWithOffcuts,
  offcutStock,
  requestWithOffcuts,
} from "../../engine/stock/offcut-stock.js";

// `layOut(request)` answers the kept answer of a request.
export async function layOutWithOffcuts({ material, request }, inventory, layOut) {
  const stock = offcutStock(inventory, material);
  if (stock.length === 0) return layOut(request);
  const kept = await layOut(requestWithOffcuts(request, stock));
  return keptWithOffcuts(request, kept, stock);
}
