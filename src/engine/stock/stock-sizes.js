// A material's stock: the sheet sizes the shop buys it in, each with an optional price and
// thickness, and the smallest leftover worth keeping as an offcut. The material's own width
// and length are its first size, so a material of one size is what it always was; further
// sizes are kept in `moreSheets`.
import { readLength } from "../length-reading.js";
import { readCents } from "../money.js";
import { textOf } from "../values.js";

// Each side read as the layouts read a sheet size; one that does not read is 0.
function sizeOf(record, settings) {
  const width = readLength(record?.width, settings);
  const length = readLength(record?.length, settings);
  const sized = width > 0 && length > 0 && Number.isFinite(width * length);
  return {
    width: sized ? width : null,
    length: sized ? length : null,
    price: readCents(record?.price),
    thickness: textOf(record?.thickness).trim(),
  };
}

// The further sizes as the material holds them (records, never null); a size just added and
// not typed yet (both sides blank) is not one.
export function moreSheetsOf(material) {
  const typed = (entry) =>
    entry &&
    typeof entry === "object" &&
    (textOf(entry.width).trim() !== "" || textOf(entry.length).trim() !== "");
  return Array.isArray(material?.moreSheets) ? material.moreSheets.filter(typed) : [];
}

// Every size of the material in the shop's order: { width, length, price (cents or null),
// thickness (text, "" when not given) }; a side that does not read is null.
export function stockSizes(material, settings) {
  return [material, ...moreSheetsOf(material)].map((record) => sizeOf(record, settings));
}

// Whether any size of the material has a price: only then is the engine asked for the
// cheapest mix rather than the least sheet area.
export function pricedStock(sizes) {
  return sizes.some((size) => size.price !== null);
}

// The material's thickness as its labels and report show it: its first size's.
export function materialThickness(material) {
  return textOf(material?.thickness).trim();
}

// The smallest offcut kept from the material's sheets, { width, length } with width the
// shorter side; null while either side is blank or not more than 0 (no leftovers kept).
export function offcutMinimum(material, settings) {
  const a = readLength(textOf(material?.offcutMinWidth).trim(), settings);
  const b = readLength(textOf(material?.offcutMinLength).trim(), settings);
  if (!(a > 0 && b > 0)) return null;
  return { width: Math.min(a, b), length: Math.max(a, b) };
}

// An offcut's price: its share by area of the material's first priced size, so an offcut of
// half a sheet costs half the sheet; null while no size has a price.
export function offcutPrice(offcut, sizes) {
  const priced = sizes.find((size) => size.price !== null && size.width && size.length);
  if (!priced) return null;
  const share = (offcut.width * offcut.length) / (priced.width * priced.length);
  return Math.round(priced.price * Math.min(1, share));
}
