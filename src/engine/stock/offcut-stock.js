// The inventory's offcuts as limited stock of a layout: each material's offcuts go before its
// sheet sizes, those of one size and grain as one record with their count. The answer kept
// with the package holds the offcuts it was offered, so which offcut a sheet is stays known
// after they have left the inventory; it is matched to its request without them, so the
// package stays current when the inventory changes.
import { requestBasis } from "../layout/sheet-layout.js";

// An offcut turned so that its grain runs along its length, as a sheet's does.
function upright(offcut) {
  if (offcut.grain === "width") return { width: offcut.length, length: offcut.width };
  return { width: offcut.width, length: offcut.length };
}

function usable(offcut) {
  return (
    offcut &&
    typeof offcut.code === "string" &&
    Number(offcut.width) > 0 &&
    Number(offcut.length) > 0
  );
}

// [{ width, length, codes }] of the material's offcuts, in the inventory's order.
export function offcutStock(inventory, material) {
  const groups = new Map();
  for (const offcut of Array.isArray(inventory) ? inventory : []) {
    if (!usable(offcut) || offcut.material !== material) continue;
    const { width, length } = upright({
      ...offcut,
      width: Number(offcut.width),
      length: Number(offcut.length),
    });
    const key = `${width}x${length}`;
    if (!groups.has(key)) groups.set(key, { width, length, codes: [] });
    groups.get(key).codes.push(offcut.code);
  }
  return [...groups.values()];
}

// The request with the offcuts before its sheets, or the request itself without offcuts. The
// offcuts cost nothing (they are paid for already), so the engine's cheapest mix takes them
// first; a sheet without a price is costed by its area at the rate of the first priced size
// (or one per unit of area when none has a price), so the mix is then the one of least new
// sheet area, as without offcuts.
export function requestWithOffcuts(request, stock) {
  if (stock.length === 0) return request;
  const known = request.sheets.find((sheet) => sheet.price !== undefined);
  const rate = known ? known.price / (known.width * known.length) : 1;
  const sheets = request.sheets.map((sheet) =>
    sheet.price !== undefined ? sheet : { ...sheet, price: rate * sheet.width * sheet.length },
  );
  const offered = stock.map(({ width, length, codes }) => ({
    width,
    length,
    quantity: codes.length,
    price: 0,
  }));
  return { ...request, sheets: [...offered, ...sheets] };
}

// The answer to a request with offcuts, kept as the answer to the request without them.
export function keptWithOffcuts(request, kept, stock) {
  if (stock.length === 0) return kept;
  return { ...kept, basis: requestBasis(request), offcuts: stock };
}
