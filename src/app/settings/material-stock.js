// The stock part of a material's card: the price and thickness of its first sheet size, its
// further sizes (each with its own), the smallest offcut kept and the banding's price. Read on
// "Save" with the rest of the card; a size or price that does not read keeps the material as
// it was.
import { readLength } from "../../engine/length-reading.js";
import { readCents } from "../../engine/money.js";
import { textOf } from "../../engine/values.js";
import { jobUnits } from "../../engine/units.js";
import { html } from "../markup.js";
import { caption } from "./fields.js";

function field(label, id, value, attrs = "") {
  return html`<label class="settings-field" for="${id}"><span class="settings-label">${label}</span>
    <input id="${id}" type="text" value="${textOf(value)}" autocomplete="off" spellcheck="false"${attrs}></label>`;
}

export function sizeRow(entry, index) {
  const cell = (key, label) =>
    html`<label class="stock-size-cell"><span class="settings-label">${label}</span><input type="text" value="${textOf(entry[key])}" data-more-sheet="${index}" data-key="${key}" aria-label="${`More sheet size ${label}`}" autocomplete="off"></label>`;
  return html`<div class="stock-size-row" data-size-row="${index}">${cell("width", "Width")}${cell("length", "Length")}${cell("price", "Price")}${cell("thickness", "Thickness")}<button type="button" class="btn small" data-action="remove-sheet-size" data-size-index="${index}">Remove</button></div>`;
}

export function materialStockFields(material) {
  const more = Array.isArray(material?.moreSheets) ? material.moreSheets : [];
  return html`${field("Sheet Price", "material-price", material?.price)}
      ${field("Thickness", "material-thickness", material?.thickness)}
      <div class="stock-sizes"><span class="settings-label">More Sheet Sizes</span>
        ${more.map(sizeRow)}
        <button type="button" class="btn small" data-action="add-sheet-size">Add Sheet Size</button></div>
      ${caption("Layouts choose among all sizes; with prices, the mix that costs least. Offcuts in the inventory are used first.")}
      <div class="settings-grid">
      ${field("Smallest Offcut Width", "material-offcut-width", material?.offcutMinWidth)}
      ${field("Smallest Offcut Length", "material-offcut-length", material?.offcutMinLength)}
      ${field("Banding Price", "material-banding-price", material?.bandingPrice)}
      </div>
      ${caption("Leftovers at least this size enter the offcut inventory when a job is marked as cut; blank keeps none. Banding is priced per foot (per metre in millimetre jobs).")}`;
}

function text(id) {
  return String(document.getElementById(id)?.value ?? "").trim();
}

function priceProblem(label, value) {
  return value !== "" && readCents(value) === null ? `${label}: "${value}" is not a price.` : "";
}

// The further sizes as typed: { sizes, problem } where problem names the first that does not
// read ("" when all do).
function typedSizes(settings) {
  const rows = new Map();
  for (const input of document.querySelectorAll("input[data-more-sheet]")) {
    const index = Number(input.dataset.moreSheet);
    if (!rows.has(index)) rows.set(index, {});
    rows.get(index)[input.dataset.key] = input.value.trim();
  }
  const sizes = [...rows.entries()].sort((a, b) => a[0] - b[0]).map(([, entry]) => entry);
  for (const [index, entry] of sizes.entries()) {
    if ((entry.width ?? "") === "" && (entry.length ?? "") === "") continue;
    const name = `Sheet size ${index + 2}`;
    if (!(readLength(entry.width, settings) > 0 && readLength(entry.length, settings) > 0)) {
      return { sizes, problem: `${name}: its width and length must be sizes more than 0.` };
    }
    const price = priceProblem(`${name} price`, entry.price ?? "");
    if (price) return { sizes, problem: price };
  }
  return { sizes, problem: "" };
}

// The stock fields as typed, { apply(material), problem }.
export function typedStock(settings) {
  const { sizes, problem } = typedSizes(settings);
  const price = text("material-price");
  const banding = text("material-banding-price");
  const minimum = [text("material-offcut-width"), text("material-offcut-length")];
  const first =
    problem ||
    priceProblem("Sheet Price", price) ||
    priceProblem("Banding Price", banding) ||
    minimum
      .filter((value) => value !== "" && !(readLength(value, settings) > 0))
      .map((value) => `Smallest Offcut: "${value}" is not a size in ${jobUnits(settings)}.`)[0] ||
    "";
  const apply = (material) => {
    const set = (key, value) => {
      if (value === "") delete material[key];
      else material[key] = value;
    };
    set("price", price);
    set("thickness", text("material-thickness"));
    set("offcutMinWidth", minimum[0]);
    set("offcutMinLength", minimum[1]);
    set("bandingPrice", banding);
    const kept = sizes
      .map((entry) => Object.fromEntries(Object.entries(entry).filter(([, value]) => value !== "")))
      .filter((entry) => entry.width !== undefined || entry.length !== undefined);
    if (kept.length === 0) delete material.moreSheets;
    else material.moreSheets = kept;
  };
  return { apply, problem: first };
}
