// The shop statistics on the production screen and the home screen's Current Job card.
import { app } from "./context.js";
import { shopStatistics, sheetSizeNotice } from "../engine/cut-list.js";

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
  const title = document.createElement("strong");
  title.textContent = box.title;
  const detail = document.createElement("span");
  detail.textContent = box.detail;
  element.replaceChildren(title, detail);
}

export function updateStats() {
  const { state } = app;
  const stats = shopStatistics(state);
  setText("stat-pieces", stats.pieces);
  setText("stat-sheets", stats.sheets);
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

  setText("home-customer", state.job?.customer || "None");
  setText("home-job-name", state.job?.name || "Untitled");
  setText("home-pieces", stats.pieces);
  setText("home-materials", stats.materialCount);
  setText("home-banding", stats.edgeBanding);
  setStatus("home-status", stats.homeStatus);
}
