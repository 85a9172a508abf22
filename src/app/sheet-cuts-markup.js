// A sheet's cutting list beside its diagram, on the package screen and on the printed page:
// per cut its stage, number, fence setting, how many alike and what it yields. Pure: no DOM.
import { alikeText, fenceText, stageText, yieldsText } from "../engine/layout/sheet-cuts.js";
import { fmt } from "../engine/values.js";
import { html } from "./markup.js";

// Past this many cuts the printed list takes two columns.
const LONG_LIST = 36;

// `lines` as sheetCutLines answers them; `unit` the job's ("in" or "mm"); `figures` the
// sheet's cut count and length; `fractions` whether the job's inches are read with fractions.
export function cutListMarkup(lines, unit, figures, fractions = false) {
  if (!lines || lines.length === 0) return html``;
  const rowOf = (line) =>
    html`<tr class="${line.marginTrim ? "cut-trim" : `cut-stage-${Math.min(line.stage, 4)}`}"><td>${stageText(line)}</td><th scope="row">${line.number}</th><td class="cut-fence">${fenceText(line, fractions)}</td><td>${alikeText(line)}</td><td>${yieldsText(line)}</td></tr>`;
  const head = html`<thead><tr><th scope="col">Stage</th><th scope="col">Cut</th><th scope="col">Fence (${unit})</th><th scope="col">Alike</th><th scope="col">Yields</th></tr></thead>`;
  const long = lines.length > LONG_LIST;
  // A table does not break across columns: a long list is two tables side by side.
  const halves = long
    ? [lines.slice(0, Math.ceil(lines.length / 2)), lines.slice(Math.ceil(lines.length / 2))]
    : [lines];
  const tables = halves.map(
    (half) => html`<table>${head}<tbody>${half.map(rowOf)}</tbody></table>`,
  );
  const kind = long ? "cut-list long" : "cut-list";
  const total = figures
    ? html`<p class="cut-list-total">${figures.count} ${figures.count === 1 ? "cut" : "cuts"}, ${fmt(figures.length)} ${unit} of cuts, trims included</p>`
    : "";
  return html`<div class="${kind}" aria-label="Cutting list"><div class="cut-list-tables">${tables}</div>${total}</div>`;
}
