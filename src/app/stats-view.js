// The shop statistics on the production screen and the home screen's Current Job card.
import { shopStatistics, sheetSizeNotice } from "../engine/cut-list.js";
import { html, setMarkup } from "./markup.js";
import { drawSheetCounts, initSheetCounts, onCountsShown } from "./sheet-counts.js";
import { jobDocument, onChange } from "./store.js";

// Figures are written only when they change: this runs after every keystroke.
function setText(id, value) {
  const element = document.getElementById(id);
  const text = String(value);
  if (element.textContent !== text) element.textContent = text;
}

function setStatus(id, box) {
  const element = document.getElementById(id);
  const className = `status ${box.style}`;
  if (element.className === className && element.firstChild?.textContent === box.title) return;
  element.className = `status ${box.style}`;
  setMarkup(element, html`<strong>${box.title}</strong><span>${box.detail}</span>`);
}

function drawStatistics(doc) {
  const stats = shopStatistics(doc);
  setText("stat-pieces", stats.pieces);
  setText("stat-banding", stats.edgeBanding);
  setText("stat-passes", stats.edgePasses);
  setText("stat-materials", stats.materialCount);
  setText("stat-dxf", stats.dxfFiles);
  setText("count-doors", stats.doors);
  setText("count-shelves", stats.shelves);
  setText("count-panels", stats.panels);
  setText("count-other", stats.other);
  setStatus("production-status", stats.productionStatus);

  // A material whose sheet size reads as zero gives no estimate; say so instead of hiding it.
  const warning = document.getElementById("sheet-size-warning");
  const notice = sheetSizeNotice(stats.materialsWithoutSheetSize);
  warning.textContent = notice;
  warning.hidden = notice === "";

  setText("home-customer", doc.job?.customer || "None");
  setText("home-job-name", doc.job?.name || "Untitled");
  setText("home-pieces", stats.pieces);
  setText("home-materials", stats.materialCount);
  setText("home-banding", stats.edgeBanding);
  setStatus("home-status", stats.homeStatus);
  drawSheetCounts(doc, stats);
}

export function initStatistics() {
  initSheetCounts();
  onChange(["job", "rows", "cells", "settings", "layouts"], drawStatistics);
  onCountsShown(() => drawStatistics(jobDocument()));
}
