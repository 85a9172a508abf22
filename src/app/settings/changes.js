// Operations that change one setting from the settings screen. Each ends in one change of the
// settings, which persists the document and redraws every view that shows a setting.
import { defaultSettings } from "../../engine/job/defaults.js";
import { truthy } from "../../engine/values.js";
import { toast } from "../notices.js";
import { change, commit } from "../store.js";
import { themes } from "./appearance.js";
import { markSettingsDrawn } from "./render.js";

// Typing and choices: the panels are not redrawn, so the field being typed in keeps the focus.
export function settingInput(key, value) {
  change("settings", (doc) => {
    doc.settings[key] = value;
    markSettingsDrawn();
  });
}

// A choice that shows or hides other fields: the panels are redrawn.
export function chooseSetting(key, value) {
  change("settings", (doc) => {
    doc.settings[key] = value;
  });
}

export function toggleSetting(key) {
  change("settings", (doc) => {
    // A switch a document from before it does not hold shows, and flips, its default.
    doc.settings[key] = !truthy(doc.settings[key] ?? defaultSettings()[key]);
  });
}

export function themePreset(name) {
  change("settings", ({ settings }) => {
    settings.theme = name;
    const preset = themes.find((theme) => theme.name === name && theme.accent);
    if (preset) {
      settings.accent = preset.accent;
      settings.accent2 = preset.accent2;
    }
  });
}

// The text box keeps what was typed (blank lines included) until the settings are next drawn.
export function updateQuotes(value) {
  change("settings", (doc) => {
    doc.settings.quotes = String(value ?? "")
      .split(/\r\n|\r|\n/)
      .map((line) => line.trim())
      .filter((line) => line !== "");
    markSettingsDrawn();
  });
}

export function saveSettings() {
  commit(["settings"]);
  toast("Settings saved.");
}
