// "Print Cutting Diagrams": a print view of every sheet of a package laid out on sheets, one
// sheet to a landscape page with its pieces named. In the desktop window the host prints it to
// a PDF saved beside the report; in a browser the browser's own print dialog prints it.
import { sheetCaption } from "../../engine/layout/sheet-layout.js";
import { filePrefix, packageCustomer, packageJobName } from "../../engine/names.js";
import { STALE_PACKAGE_NOTICE } from "../../engine/package.js";
import { buildStamp } from "../../engine/package-state.js";
import { unitSystem } from "../../engine/units.js";
import { fmt } from "../../engine/values.js";
import { GRAIN_NOTE, sheetPicture, smallLabelsMarkup } from "../dxf-picture.js";
import { html, setMarkup } from "../markup.js";
import { printShownPage } from "../print-to-pdf.js";
import { toast } from "../notices.js";
import { jobDocument } from "../store.js";

// US Letter, landscape: the sheets are longer than they are wide.
const PAGE = Object.freeze({ width: 11, height: 8.5 });

let shown = false;

function byId(id) {
  return document.getElementById(id);
}

export function diagramsPdfName(state) {
  return `${filePrefix(state)} - Cutting Diagrams.pdf`;
}

function pageMarkup(doc, file, layout) {
  const { sheet } = file;
  const title = `${packageCustomer(doc)} - ${packageJobName(doc)} · ${file.name}`;
  const stamp = buildStamp(doc.generated);
  const facts = `${sheetCaption(sheet)} · ${file.placed.length} ${file.placed.length === 1 ? "part" : "parts"} · sheet ${fmt(sheet.width)} x ${fmt(sheet.length)} ${unitSystem(doc.settings).key}${sheet.grain ? GRAIN_NOTE : ""}`;
  // The stamp never wraps, so a print names its build in one piece however long the facts run.
  const built = stamp === "" ? "" : html` · <span class="diagram-page-built">${stamp}</span>`;
  const picture = sheetPicture(file, layout);
  return html`<div class="diagram-page" data-sheet="${file.fileName}"><div class="diagram-page-head"><strong>${title}</strong><span>${facts}${built}</span></div><div class="diagram-page-body"><div class="diagram-page-picture">${picture.svg}</div>${smallLabelsMarkup(picture.listed)}</div></div>`;
}

export function closeDiagramPrint() {
  byId("diagram-print").hidden = true;
  document.body.classList.remove("printing-diagrams");
  byId("label-page-rule").textContent = "";
  setMarkup(byId("diagram-sheets"), html``);
  shown = false;
}

// `layoutOf(doc)` answers the stored package's layout while it is what the cut list builds.
function openDiagramPrint(layoutOf) {
  const doc = jobDocument();
  const layout = layoutOf(doc);
  const files = layout?.files.filter((file) => file.sheet) ?? [];
  if (files.length === 0) {
    toast(STALE_PACKAGE_NOTICE);
    return false;
  }
  byId("diagram-print-facts").textContent =
    `${files.length} ${files.length === 1 ? "sheet" : "sheets"}, one to a page.`;
  setMarkup(byId("diagram-sheets"), html`${files.map((file) => pageMarkup(doc, file, layout))}`);
  byId("label-page-rule").textContent =
    `@page { size: ${PAGE.width}in ${PAGE.height}in; margin: 0; }`;
  byId("diagram-print").hidden = false;
  document.body.classList.add("printing-diagrams");
  shown = true;
  byId("diagram-print-go").focus();
  return true;
}

function printDiagrams() {
  if (!shown) return;
  const doc = jobDocument();
  printShownPage(doc, {
    fileName: diagramsPdfName(doc),
    page: PAGE,
    what: "the cutting diagrams",
    category: "Reports",
  });
}

export function initDiagramPrint(layoutOf) {
  byId("print-diagrams").addEventListener("click", () => openDiagramPrint(layoutOf));
  byId("diagram-print-go").addEventListener("click", printDiagrams);
  byId("diagram-print-close").addEventListener("click", closeDiagramPrint);
  document.addEventListener("keydown", (event) => {
    if (event.key === "Escape" && shown) closeDiagramPrint();
  });
}
