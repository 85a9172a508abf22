// Drawing the settings screen into its page container, and the redraws of other screens that
// a settings change asks for.
import { app } from "./context.js";
import { markUnchosenSelects } from "./settings-markup.js";
import { renderMaterialSettings, settingsTabs } from "./settings-panels.js";
import { currentSettingsTab, setCurrentSettingsTab } from "./settings-runtime.js";

// The settings text the panels were last drawn from (or that typing has since put into them),
// so that a page-wide refresh redraws them only when something else changed the settings.
let drawnSettings = null;

export function settingsContainer() {
  return document.getElementById("page-settings");
}

export function settingsSnapshot() {
  return JSON.stringify(app.state?.settings ?? null);
}

export function markSettingsDrawn() {
  drawnSettings = settingsSnapshot();
}

export function settingsChangedSinceDrawn() {
  return drawnSettings !== settingsSnapshot();
}

function menuHtml(current) {
  return settingsTabs
    .map(
      (tab) =>
        `<button type="button" class="settings-tab${tab.id === current ? " active" : ""}" data-tab="${tab.id}" aria-current="${tab.id === current}">${tab.label}</button>`,
    )
    .join("");
}

function panelsHtml(settings, current) {
  return settingsTabs
    .map(
      (tab) =>
        `<section class="settings-panel" data-panel="${tab.id}"${tab.id === current ? "" : " hidden"}>${tab.draw(settings)}</section>`,
    )
    .join("");
}

export function renderSettings() {
  const container = settingsContainer();
  if (!container || !app.state) return;
  const settings = app.state.settings ?? {};
  const current = currentSettingsTab();
  container.innerHTML = `<div class="settings-layout">
      <nav class="settings-menu" aria-label="Settings">${menuHtml(current)}</nav>
      <div class="settings-panels">${panelsHtml(settings, current)}</div></div>`;
  markUnchosenSelects(container);
  markSettingsDrawn();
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
  panel.innerHTML = renderMaterialSettings(app.state.settings ?? {});
}

// The material drop-downs of the job screen and the setup dialog, and the cut-list grid, are
// drawn by the shell; it offers their redraws on the shared `app` object.
export function redrawMaterialChoicesAndGrid() {
  if (typeof app.renderMaterialOptions === "function") app.renderMaterialOptions();
  if (typeof app.renderSheet === "function") app.renderSheet();
}
