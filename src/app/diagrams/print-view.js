// "Print Cutting Diagrams": a print view of every sheet of a package laid out on sheets, one
// sheet to a landscape page with its pieces named. In the desktop app the host prints it to a
// PDF saved beside the report ("Print"); in a browser, and beside that in the loopback host's
// window ("Print…"), the browser's own print dialog prints it.
import { distinctSheets, sheetCaption } from "../../engine/layout/sheet-layout.js";
import { filePrefix, packageCustomer, packageJobName } from "../../engine/names.js";
import { STALE_PACKAGE_NOTICE } from "../../engine/package.js";
import { buildStamp } from "../../engine/package-state.js";
import { unitSystem } from "../../engine/units.js";
import { fmt } from "../../engine/values.js";
import { GRAIN_NOTE, sheetPicture, smallLabelsMarkup } from "../dxf-picture.js";
import { html, setMarkup } from "../markup.js";
import { cutListMarkup } from "../sheet-cuts-markup.js";
import { hostPrintsMarkup } from "../../adapters/bridge.js";
import { printShownPage, printWithDialog } from "../print-to-pdf.js";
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

// A sheet's page; `numbers` the identical sheets it stands for ("× 3 (sheets 2, 3, 4)").
function pageMarkup(doc, file, layout, numbers = [file.sheet.number]) {
  const { sheet } = file;
  const title = `${packageCustomer(doc)} - ${packageJobName(doc)} · ${file.name}`;
  const stamp = buildStamp(doc.generated);
  const repeats = numbers.length > 1 ? ` · × ${numbers.length} (sheets ${numbers.join(", ")})` : "";
  const facts = `${sheetCaption(sheet)}${repeats} · ${file.placed.length} ${file.placed.length === 1 ? "part" : "parts"} · sheet ${fmt(sheet.width)} x ${fmt(sheet.length)} ${unitSystem(doc.settings).key}${sheet.grain ? GRAIN_NOTE : ""}`;
  // The build's time kept on one line, so a long sheet line does not break it.
  const built = stamp === "" ? "" : html` · <span class="diagram-page-built">${stamp}</span>`;
  const picture = sheetPicture(file, layout, numbers);
  const cuts = cutListMarkup(picture.cutLines, picture.unit, sheet.cutFigures, picture.fractions);
  return html`<div class="diagram-page" data-sheet="${file.fileName}"><div class="diagram-page-head"><strong>${title}</strong><span>${facts}${built}</span></div><div class="diagram-page-body"><div class="diagram-page-picture">${picture.svg}</div>${cuts}${smallLabelsMarkup(picture.listed)}</div></div>`;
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
  // Sheets cut on a panel saw are printed once for all their identical ones, with the list
  // the saw follows for each.
  const pages = files.some((file) => file.sheet.cuts)
    ? distinctSheets(files)
    : files.map((file) => ({ file, numbers: [file.sheet.number] }));
  byId("diagram-print-facts").textContent =
    pages.length === files.length
      ? `${files.length} ${files.length === 1 ? "sheet" : "sheets"}, one to a page.`
      : `${files.length} sheets on ${pages.length} pages, identical sheets once.`;
  setMarkup(
    byId("diagram-sheets"),
    html`${pages.map(({ file, numbers }) => pageMarkup(doc, file, layout, numbers))}`,
  );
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
    view: byId("diagram-print"),
  });
}

export function initDiagramPrint(layoutOf) {
  byId("print-diagrams").addEventListener("click", () => openDiagramPrint(layoutOf));
  byId("diagram-print-go").addEventListener("click", printDiagrams);
  byId("diagram-print-dialog").hidden = !hostPrintsMarkup();
  byId("diagram-print-dialog").addEventListener("click", () => shown && printWithDialog());
  byId("diagram-print-close").addEventListener("click", closeDiagramPrint);
  document.addEventListener("keydown", (event) => {
    if (event.key === "Escape" && shown) closeDiagramPrint();
  });
}
