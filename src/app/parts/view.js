// The Part Library screen: registers its redraws and wires its controls. The screen is drawn
// whole at start, when it is shown and after every change of the library or the settings;
// typing a Job Qty redraws only the summary (actions.js).
import { later } from "../../adapters/timers.js";
import { onChange } from "../store.js";
import * as actions from "./actions.js";
import { downloadPartImportTemplate, loadProductionListFile } from "./quantity-import.js";
import { wirePictures } from "../dxf-picture-view.js";
import { drawRecordCard, renderPartLibraryPage, showCopyRow } from "./render.js";
import { emptyPartGenerated } from "./runtime.js";

const screenActions = {
  add: actions.addDxfParts,
  clear: actions.clearPartJobQuantities,
  import: loadProductionListFile,
  template: downloadPartImportTemplate,
  build: actions.buildPartLibraryDxfs,
  open: actions.openGeneratedOutputFolder,
};

function onClick(event) {
  const target = event.target.closest(
    "[data-parts-action], [data-remove-index], [data-save-index], [data-thumb-key], [data-nested-file]",
  );
  if (!target) return;
  if (target.dataset.nestedFile !== undefined) showSheetDiagram(target.dataset.nestedFile);
  else if (target.dataset.partsAction) screenActions[target.dataset.partsAction]?.();
  else if (target.dataset.removeIndex)
    actions.removeLibraryPart(Number(target.dataset.removeIndex));
  else if (target.dataset.saveIndex)
    actions.downloadPartGeneratedFile(Number(target.dataset.saveIndex));
  else {
    placeLargePicture(event);
    target.classList.toggle("pinned");
  }
}

// A sheet's thumbnail brings its diagram into view, marked until another is.
function showSheetDiagram(fileName) {
  const cards = [...document.querySelectorAll("#part-generated .dxf-preview")];
  for (const card of cards) card.classList.remove("sheet-target");
  const card = cards.find((element) => element.dataset.file === fileName);
  if (!card) return;
  card.classList.add("sheet-target");
  card.scrollIntoView({ block: "start" });
}

// The large picture opens beside its thumbnail, inside the window.
function placeLargePicture(event) {
  const thumb = event.target.closest("[data-thumb-key]");
  const large = thumb?.querySelector(".thumb-large");
  if (!large) return;
  const box = thumb.getBoundingClientRect();
  const size = 282;
  const left = box.right + 8 + size > window.innerWidth ? box.left - 8 - size : box.right + 8;
  large.style.left = `${Math.max(8, left)}px`;
  large.style.top = `${Math.max(8, Math.min(box.top - 8, window.innerHeight - size - 8))}px`;
}

function onInput(event) {
  const target = event.target;
  if (target.dataset.qtyIndex)
    actions.updatePartJobQty(Number(target.dataset.qtyIndex), target.value);
}

// Text fields take their value when the edit is committed; the material list when chosen.
// The change is applied once the focus has moved on (Tab, a click), so the table redrawn by it
// gives the focus back to the control the user went to.
function onFieldChange(event) {
  const target = event.target;
  if (!target.dataset.field) return;
  const index = Number(target.dataset.index);
  const { field } = target.dataset;
  const { value } = target;
  later(0, () => actions.updateLibraryPart(index, field, value));
}

// A new job or an opened job file brings a part-job record of its own; the last build's files
// belong to the one before.
let partJobShown = null;

function redraw(doc) {
  if (doc.partJob !== partJobShown) emptyPartGenerated();
  renderPartLibraryPage();
  partJobShown = doc.partJob;
}

function showingParts(doc) {
  const shown = doc.activePage === "parts";
  document.documentElement.classList.toggle("always-scroll", shown);
  if (shown) renderPartLibraryPage();
}

export function initPartLibrary() {
  const screen = document.getElementById("page-parts");
  screen.addEventListener("click", onClick);
  screen.addEventListener("mouseover", placeLargePicture);
  screen.addEventListener("focusin", placeLargePicture);
  screen.addEventListener("input", onInput);
  screen.addEventListener("change", onFieldChange);
  onChange(["library", "settings"], redraw);
  onChange("page", showingParts);
  wirePictures(document.getElementById("part-generated"), showCopyRow, drawRecordCard);
}

export { addDxfParts } from "./actions.js";
export { loadProductionListFile } from "./quantity-import.js";
