// Drawing the settings screen into its page container.
import { jobDocument } from "../store.js";
import { html, setMarkup } from "../markup.js";
import { markUnchosenSelects } from "./fields.js";
import { renderMaterialSettings, settingsTabs } from "./panels.js";
import { currentSettingsTab, setCurrentSettingsTab } from "./runtime.js";

// The settings text the panels were last drawn from (or that typing has since put into them),
// so that a redraw after a change happens only when something else changed the settings.
let drawnSettings = null;

export function settingsContainer() {
  return document.getElementById("page-settings");
}

function settingsSnapshot() {
  return JSON.stringify(jobDocument()?.settings ?? null);
}

// Typing in a field: the panels already show the change, and redrawing them would take the
// field's focus.
export function markSettingsDrawn() {
  drawnSettings = settingsSnapshot();
}

function menu(current) {
  return settingsTabs.map(
    (tab) =>
      html`<button type="button" class="settings-tab${tab.id === current ? " active" : ""}" data-tab="${tab.id}" aria-current="${tab.id === current}">${tab.label}</button>`,
  );
}

function panels(settings, current) {
  return settingsTabs.map(
    (tab) =>
      html`<section class="settings-panel" data-panel="${tab.id}"${tab.id === current ? "" : html` hidden`}>${tab.draw(settings)}</section>`,
  );
}

export function renderSettings() {
  const container = settingsContainer();
  const doc = jobDocument();
  if (!container || !doc) return;
  const current = currentSettingsTab();
  setMarkup(
    container,
    html`<div class="settings-layout">
      <nav class="settings-menu" aria-label="Settings">${menu(current)}</nav>
      <div class="settings-panels">${panels(doc.settings ?? {}, current)}</div></div>`,
  );
  markUnchosenSelects(container);
  markSettingsDrawn();
}

// After a change: the panels are redrawn only when the settings differ from what they show,
// so a field being typed in keeps its focus and its text.
export function redrawSettingsIfChanged() {
  if (drawnSettings !== settingsSnapshot()) renderSettings();
}

export function settingsTab(id) {
  const container = settingsContainer();
  if (!container || !settingsTabs.some((tab) => tab.id === id)) return;
  setCurrentSettingsTab(id);
  for (const button of container.querySelectorAll("[data-tab]")) {
    const active = button.dataset.tab === id;
    button.classList.toggle("active", active);
    button.setAttribute("aria-current", String(active));
  }
  for (const panel of container.querySelectorAll("[data-panel]")) {
    panel.hidden = panel.dataset.panel !== id;
  }
}

// Redraws the Materials tab alone (choosing a material keeps every other panel as it is).
export function renderMaterialTab() {
  const panel = settingsContainer()?.querySelector(`[data-panel="materials"]`);
  if (!panel) return;
  setMarkup(panel, renderMaterialSettings(jobDocument().settings ?? {}));
}
