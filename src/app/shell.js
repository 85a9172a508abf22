// The frame of the page: the navigation, the screen shown, the top bar's title, subtitle and
// action buttons.
import { app } from "./context.js";
import * as settingsView from "./settings-view.js";
import * as partLibraryView from "./part-library-view.js";
import {
  importJobClick,
  newJob,
  loadSampleJob,
  startBuilding,
  saveJobFile,
} from "./job-actions.js";
import { generatePackage } from "./package-view.js";
import { focusActiveCell } from "./production-grid.js";
import { later } from "../adapters/timers.js";
import { shortcutTitle } from "../engine/shortcuts.js";

export const pages = Object.freeze([
  { id: "home", title: "Home", subtitle: "A calmer way to build CNC cut files." },
  { id: "job", title: "New Job", subtitle: "Customer first, then job name." },
  { id: "production", title: "Production", subtitle: "Spreadsheet-style cut list entry." },
  { id: "parts", title: "Part Library", subtitle: "Pre-drawn DXF parts + direct job quantities." },
  { id: "package", title: "Package", subtitle: "DXFs, labels, reports, and job files." },
  { id: "settings", title: "Settings", subtitle: "Themes, materials, output, and assistant." },
  { id: "help", title: "Ask Kerfwise", subtitle: "Fast help without digging through a manual." },
]);

function saveSettings() {
  if (typeof settingsView.saveSettings === "function") {
    settingsView.saveSettings();
    return;
  }
  app.refreshAll();
  app.toast("Settings saved.");
}

// Top-bar buttons per screen, left to right: [label, style, action].
const pageActions = {
  home: [
    ["Open Job File", "", () => importJobClick()],
    ["New Job", "primary", () => newJob()],
  ],
  job: [
    ["Open Sample", "", () => loadSampleJob()],
    ["Start Building", "primary", () => startBuilding()],
  ],
  production: [
    ["Save Job", "", () => saveJobFile()],
    ["Build CNC Files", "secondary", () => generatePackage()],
  ],
  parts: [
    ["Import Production List", "", () => partLibraryView.loadProductionListFile()],
    ["+ Add DXF Parts", "primary", () => partLibraryView.addDxfParts()],
  ],
  package: [
    ["Save Job", "", () => saveJobFile()],
    ["Regenerate", "primary", () => generatePackage()],
  ],
  settings: [["Save Settings", "primary", () => saveSettings()]],
  help: [["Open Cut List", "primary", () => go("production")]],
};

function button(label, style, action) {
  const element = document.createElement("button");
  element.type = "button";
  element.className = style ? `btn ${style}` : "btn";
  element.textContent = label;
  element.addEventListener("click", action);
  return element;
}

export function renderNav() {
  const nav = document.getElementById("nav");
  nav.replaceChildren(
    ...pages.map((page) => {
      const element = button(page.title, "", () => go(page.id));
      element.className = "";
      element.dataset.page = page.id;
      return element;
    }),
  );
}

export function renderActions(page) {
  const actions = pageActions[page] ?? [];
  document.getElementById("page-actions").replaceChildren(
    ...actions.map(([label, style, action]) => {
      const element = button(label, style, action);
      const title = shortcutTitle(label);
      if (title) element.title = title;
      return element;
    }),
  );
}

export function go(page, remember = true) {
  app.state.activePage = page;
  for (const section of document.querySelectorAll(".page")) {
    section.classList.toggle("current", section.id === `page-${page}`);
  }
  for (const item of document.querySelectorAll("#nav button")) {
    item.classList.toggle("current", item.dataset.page === page);
  }
  const row = pages.find((entry) => entry.id === page) ?? pages[0];
  document.getElementById("page-title").textContent = row.title;
  document.getElementById("page-subtitle").textContent = row.subtitle;
  renderActions(page);
  if (page === "parts") partLibraryView.renderPartLibraryPage();
  if (remember) app.persist();
  if (page === "production") later(50, focusActiveCell);
}
