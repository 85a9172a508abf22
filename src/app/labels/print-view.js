// "Print Labels": a print view of one label per piece on the label stock chosen in the
// settings. In the desktop app the host prints it to a PDF ("Print"); in a browser, and beside
// that in the loopback host's window ("Print…"), the browser's own print dialog prints it, with
// the sheet size set by an @page rule.
import { labelStock, labelsPerPage } from "../../engine/labels/label-stock.js";
import { partLabels } from "../../engine/labels/part-labels.js";
import * as packageRules from "../../engine/package.js";
import { filePrefix } from "../../engine/names.js";
import { html, setMarkup } from "../markup.js";
import { hostPrintsMarkup } from "../../adapters/bridge.js";
import { printShownPage, printWithDialog } from "../print-to-pdf.js";
import { toast } from "../notices.js";
import { jobDocument } from "../store.js";
import { labelSheetsMarkup, pageRuleText } from "./label-sheets.js";

let shownStock = null;
let shownFileName = "";

function byId(id) {
  return document.getElementById(id);
}

export function labelsPdfName(state) {
  return `${filePrefix(state)} - Labels.pdf`;
}

export function closeLabelPrint() {
  byId("label-print").hidden = true;
  document.body.classList.remove("printing-labels");
  byId("label-page-rule").textContent = "";
  setMarkup(byId("label-sheets"), html``);
  shownStock = null;
}

// `buildOf(doc)`: the build the labels print from, { stamp }, or { notice } saying why there
// is none to print from (no package, or one that no longer matches the job).
let buildOf = () => ({ stamp: "" });

export function openLabelPrint() {
  const doc = jobDocument();
  const refusal = packageRules.packageRefusal(doc);
  if (refusal !== "") {
    toast(refusal);
    return false;
  }
  const build = buildOf(doc);
  if (build.notice) {
    toast(build.notice);
    return false;
  }
  // Each label names its build, so a sheet printed from an earlier one can be told apart.
  const labels = partLabels(doc).map((label) => ({ ...label, built: build.stamp }));
  return showLabelSheets(doc, labels, labelsPdfName(doc));
}

// The print view of any labels (those of the parts, or of offcuts) on the shop's label stock;
// "Print" saves them as `fileName`.
export function showLabelSheets(doc, labels, fileName) {
  const stock = labelStock(doc.settings?.labelStock);
  const sheets = Math.ceil(labels.length / labelsPerPage(stock));
  byId("label-print-facts").textContent =
    `${labels.length} ${labels.length === 1 ? "label" : "labels"} on ${stock.name}: ` +
    `${sheets} ${sheets === 1 ? "sheet" : "sheets"}.`;
  setMarkup(byId("label-sheets"), labelSheetsMarkup(labels, stock));
  byId("label-page-rule").textContent = pageRuleText(stock);
  byId("label-print").dataset.stock = stock.key;
  byId("label-print").hidden = false;
  document.body.classList.add("printing-labels");
  shownStock = stock;
  shownFileName = fileName;
  byId("label-print-go").focus();
  return true;
}

function printLabels() {
  if (!shownStock) return;
  const doc = jobDocument();
  printShownPage(doc, {
    fileName: shownFileName,
    page: shownStock.page,
    what: "the labels",
    view: byId("label-print"),
  });
}

export function initLabelPrint(buildToPrint) {
  buildOf = buildToPrint;
  byId("print-labels").addEventListener("click", openLabelPrint);
  byId("label-print-go").addEventListener("click", printLabels);
  byId("label-print-dialog").hidden = !hostPrintsMarkup();
  byId("label-print-dialog").addEventListener("click", () => shownStock && printWithDialog());
  byId("label-print-close").addEventListener("click", closeLabelPrint);
  document.addEventListener("keydown", (event) => {
    if (event.key === "Escape" && shownStock) closeLabelPrint();
  });
}
