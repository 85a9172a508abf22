// Operations that change one setting from the settings screen. Each stores the change in the
// job document, applies it to the page and ends with the page-wide refresh, which persists.
import { truthy } from "../engine/values.js";
import { app } from "./context.js";
import { applySettings, themes } from "./settings-appearance.js";
import {
  markSettingsDrawn,
  redrawMaterialChoicesAndGrid,
  renderSettings,
} from "./settings-render.js";

// Typing and choices: the panels are not redrawn, so the field being typed in keeps the focus.
export function settingInput(key, value) {
  app.state.settings[key] = value;
  markSettingsDrawn();
  applySettings();
  redrawMaterialChoicesAndGrid();
  app.refreshAll();
}

export function toggleSetting(key) {
  app.state.settings[key] = !truthy(app.state.settings[key]);
  renderSettings();
  applySettings();
  app.refreshAll();
}

export function themePreset(name) {
  const settings = app.state.settings;
  settings.theme = name;
  const preset = themes.find((theme) => theme.name === name && theme.accent);
  if (preset) {
    settings.accent = preset.accent;
    settings.accent2 = preset.accent2;
  }
  renderSettings();
  applySettings();
  app.refreshAll();
}

// The text box keeps what was typed (blank lines included) until the settings are next drawn.
export function updateQuotes(value) {
  app.state.settings.quotes = String(value ?? "")
    .split(/\r\n|\r|\n/)
    .map((line) => line.trim())
    .filter((line) => line !== "");
  markSettingsDrawn();
  app.refreshAll();
}

export function saveSettings() {
  app.refreshAll();
  app.toast("Settings saved.");
}
