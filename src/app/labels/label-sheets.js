// The printable label sheets as markup: one page box per sheet of the chosen stock, each label
// placed at its spot in inches with its texts and its QR code. Pure: no DOM.
import { encodeQr } from "../../engine/labels/qr-code.js";
import { labelPages } from "../../engine/labels/label-stock.js";
import { html } from "../markup.js";

// Light modules a reader needs around the code.
const QUIET_ZONE = 4;

// One path of one-module-high bars, one per run of dark modules in a row, on a view box that
// includes the quiet zone.
export function qrSvg(text) {
  const qr = encodeQr(text, { level: "M" });
  const squares = [];
  qr.modules.forEach((row, y) => {
    for (let x = 0; x < row.length; x += 1) {
      if (!row[x]) continue;
      const start = x;
      while (x + 1 < row.length && row[x + 1]) x += 1;
      const run = x - start + 1;
      squares.push(`M${start + QUIET_ZONE} ${y + QUIET_ZONE}h${run}v1h-${run}z`);
    }
  });
  const side = qr.size + 2 * QUIET_ZONE;
  return html`<svg class="label-qr" xmlns="http://www.w3.org/2000/svg" viewBox="0 0 ${side} ${side}" shape-rendering="crispEdges" role="img" aria-label="${text}"><path d="${squares.join("")}"></path></svg>`;
}

function inches(value) {
  return `${Math.round(value * 100000) / 100000}in`;
}

function labelMarkup(label, spot, stock) {
  const style = `left:${inches(spot.x)};top:${inches(spot.y)};width:${inches(stock.label.width)};height:${inches(stock.label.height)}`;
  const line = (kind, text) =>
    text === "" ? "" : html`<div class="${`label-line label-${kind}`}">${text}</div>`;
  const sizeLine = [label.size, label.banding].filter((text) => text !== "").join(" · ");
  const number = label.partNumber
    ? html`<span class="label-number">${label.partNumber}</span> `
    : "";
  const partLine = html`<div class="label-line label-part">${number}${label.part}</div>`;
  // Laid out on sheets, the sheet line names the material too; in rows the material stands alone.
  const sheetLine = label.sheet || label.material || "";
  return html`<div class="part-label" data-label="${label.number}" style="${style}">${qrSvg(label.code)}<div class="label-text">${partLine}${line("cabinet", label.cabinet ?? "")}${line("size", sizeLine)}${line("notes", label.notes)}${line("job", label.job)}${line("copy", label.copy)}${line("sheet", sheetLine)}${line("built", label.built ?? "")}</div></div>`;
}

// Every sheet for the labels on the stock, as markup: `.label-page` boxes of the page's size.
export function labelSheetsMarkup(labels, stock) {
  const pages = labelPages(stock, labels.length).map(
    (spots, page) =>
      html`<div class="label-page" data-page="${page + 1}" style="${`width:${inches(stock.page.width)};height:${inches(stock.page.height)}`}">${spots.map((spot) => labelMarkup(labels[spot.index], spot, stock))}</div>`,
  );
  return html`${pages}`;
}

// The @page rule of the stock: the sheet's size and no printer margin, since the labels are
// placed from the sheet's own corner.
export function pageRuleText(stock) {
  return `@page { size: ${inches(stock.page.width)} ${inches(stock.page.height)}; margin: 0; }`;
}
