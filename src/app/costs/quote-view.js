// "Print Quote": one page for the customer, printed to a PDF beside the report like the cutting
// diagrams (the browser's own print dialog outside the desktop app).
import { hostPrintsMarkup } from "../../adapters/bridge.js";
import { filePrefix } from "../../engine/names.js";
import { packageBasis, packageCosts } from "../../engine/package.js";
import { quoteOf } from "../../engine/quote.js";
import { moneyText } from "../../engine/money.js";
import { html, setMarkup } from "../markup.js";
import { toast } from "../notices.js";
import { printShownPage, printWithDialog } from "../print-to-pdf.js";
import { jobDocument, onChange } from "../store.js";

// US Letter, upright.
const PAGE = Object.freeze({ width: 8.5, height: 11 });
export const NO_PRICES_NOTICE =
  "Set sheet prices (Settings, Materials) or rates (Settings, Costs) to make a quote.";

let shown = false;
let buildOf = () => ({ stamp: "" });

function byId(id) {
  return document.getElementById(id);
}

export function quotePdfName(state) {
  return `${filePrefix(state)} - Quote.pdf`;
}

function quoteMarkup(quote) {
  const materials = quote.materials.map((name) => html`<li>${name}</li>`);
  const details =
    quote.details.length === 0
      ? ""
      : html`<h3>Details</h3><ul class="quote-details">${quote.details.map((line) => html`<li>${line}</li>`)}</ul>`;
  return html`<div class="quote-page"><div class="quote-head"><h2 class="quote-company">${quote.company}</h2><strong>Quote</strong></div>
    <dl class="quote-facts"><dt>Customer</dt><dd>${quote.customer}</dd><dt>Job</dt><dd>${quote.job}</dd><dt>Date</dt><dd>${quote.date}</dd></dl>
    <h3>Materials</h3><ul class="quote-materials">${materials}</ul>${details}
    <p class="quote-total"><span>Total</span> <strong id="quote-total">${quote.total}</strong></p></div>`;
}

export function openQuotePrint() {
  const doc = jobDocument();
  const build = buildOf(doc);
  if (build.notice) {
    toast(build.notice);
    return false;
  }
  const costs = storedCosts(doc);
  if (!costs) {
    toast(NO_PRICES_NOTICE);
    return false;
  }
  setMarkup(byId("quote-sheet"), quoteMarkup(quoteOf(doc, costs)));
  byId("label-page-rule").textContent =
    `@page { size: ${PAGE.width}in ${PAGE.height}in; margin: 0; }`;
  byId("quote-print").hidden = false;
  document.body.classList.add("printing-quote");
  shown = true;
  byId("quote-print-go").focus();
  return true;
}

export function closeQuotePrint() {
  byId("quote-print").hidden = true;
  document.body.classList.remove("printing-quote");
  byId("label-page-rule").textContent = "";
  setMarkup(byId("quote-sheet"), html``);
  shown = false;
}

function printQuote() {
  if (!shown) return;
  const doc = jobDocument();
  printShownPage(doc, {
    fileName: quotePdfName(doc),
    page: PAGE,
    what: "the quote",
    category: "Reports",
    view: byId("quote-print"),
  });
}

// The costs of the stored package, worked out again only when it or what it is built from
// changed (a large package takes a moment to lay out).
let costsOf = { generated: null, basis: "", costs: null };

function storedCosts(doc) {
  const basis = packageBasis(doc);
  if (costsOf.generated !== doc.generated || costsOf.basis !== basis) {
    costsOf = { generated: doc.generated, basis, costs: packageCosts(doc) };
  }
  return costsOf.costs;
}

// The job's total under the report's card, while prices are set and the package is current.
function drawTotal(doc) {
  if (doc.activePage !== "package") return;
  const line = byId("package-cost-total");
  const costs = buildOf(doc).notice ? null : storedCosts(doc);
  line.hidden = !costs;
  line.textContent = costs ? `Job total: ${moneyText(costs.total, costs.symbol)}` : "";
}

// `buildToPrint(doc)`: { notice } when the stored package is not what the job builds.
export function initQuotePrint(buildToPrint) {
  buildOf = buildToPrint;
  onChange(["generated", "page", "settings", "rows", "job"], drawTotal);
  byId("print-quote").addEventListener("click", openQuotePrint);
  byId("quote-print-go").addEventListener("click", printQuote);
  byId("quote-print-dialog").hidden = !hostPrintsMarkup();
  byId("quote-print-dialog").addEventListener("click", () => shown && printWithDialog());
  byId("quote-print-close").addEventListener("click", closeQuotePrint);
  document.addEventListener("keydown", (event) => {
    if (event.key === "Escape" && shown) closeQuotePrint();
  });
}
