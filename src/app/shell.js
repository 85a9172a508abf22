// The frame of the page: the navigation, the screen shown, the top bar's title, subtitle and
// action buttons. The screens' actions are handed in at start-up; the shell knows no screen.
// A screen not loaded yet is shown once it has loaded and drawn itself; until then the screen
// before it stays.
import { html, setMarkup } from "./markup.js";
import { loadUnit, unitReady } from "./screen-loader.js";
import { change, jobDocument, onChange } from "./store.js";
import { shortcutTitle } from "../engine/shortcuts.js";

export const pages = Object.freeze([
  { id: "home", title: "Home", subtitle: "A calmer way to build CNC cut files." },
  { id: "job", title: "New Job", subtitle: "Customer first, then job name." },
  { id: "production", title: "Production", subtitle: "Spreadsheet-style cut list entry." },
  { id: "parts", title: "Part Library", subtitle: "Pre-drawn DXF parts + direct job quantities." },
  { id: "package", title: "Package", subtitle: "DXFs, labels, reports, and job files." },
  { id: "offcuts", title: "Offcuts", subtitle: "The offcut rack: kept across jobs, used first." },
  { id: "settings", title: "Settings", subtitle: "Themes, materials, output, and assistant." },
  { id: "help", title: "Ask Kerfwise", subtitle: "Fast help without digging through a manual." },
]);

// Top-bar buttons per screen, left to right: [label, style, action].
let pageActions = {};
let actionsShown = [];

// Shows a screen by id and remembers it in the job document.
export function go(page) {
  change("page", (doc) => {
    doc.activePage = page;
  });
}

function drawActions(page) {
  actionsShown = pageActions[page] ?? [];
  const buttons = actionsShown.map(([label, style], index) => {
    const shortcut = shortcutTitle(label);
    const title = shortcut ? html` title="${shortcut}"` : null;
    return html`<button type="button" class="${style ? `btn ${style}` : "btn"}" data-action-index="${index}"${title}>${label}</button>`;
  });
  setMarkup(document.getElementById("page-actions"), html`${buttons}`);
}

function showPage(page) {
  for (const section of document.querySelectorAll(".page")) {
    section.classList.toggle("current", section.id === `page-${page}`);
  }
  for (const item of document.querySelectorAll("#nav button")) {
    item.classList.toggle("current", item.dataset.page === page);
  }
  const row = pages.find((entry) => entry.id === page) ?? pages[0];
  document.getElementById("page-title").textContent = row.title;
  document.getElementById("page-subtitle").textContent = row.subtitle;
  drawActions(page);
}

function showPageWhenDrawn(page) {
  if (unitReady(page)) {
    showPage(page);
    return;
  }
  loadUnit(page).then(
    () => {
      if (jobDocument().activePage === page) showPage(page);
    },
    () => {}, // Reported by the loader; the screen before stays.
  );
}

// `actions`: the top-bar buttons of each screen, { page: [[label, style, action], ...] }.
export function initShell(actions) {
  pageActions = actions;
  const nav = document.getElementById("nav");
  const buttons = pages.map(
    (page) => html`<button type="button" data-page="${page.id}">${page.title}</button>`,
  );
  setMarkup(nav, html`${buttons}`);
  nav.addEventListener("click", (event) => {
    const button = event.target.closest("button[data-page]");
    if (button) go(button.dataset.page);
  });
  const bar = document.getElementById("page-actions");
  bar.addEventListener("click", (event) => {
    const button = event.target.closest("button[data-action-index]");
    if (!button) return;
    actionsShown[Number(button.dataset.actionIndex)]?.[2]();
  });
  onChange("page", (doc) => showPageWhenDrawn(doc.activePage), { frame: true });
}
