// The settings screen: six tabs that edit the job document's settings and apply every change
// at once. The shell calls initSettings once at start-up, renderSettingsPage from its page-wide
// refresh, and applySettings at start-up and after an opened job file.
import { applySettings } from "./settings-appearance.js";
import {
  saveSettings,
  settingInput,
  themePreset,
  toggleSetting,
  updateQuotes,
} from "./settings-changes.js";
import {
  addMaterial,
  deleteSelectedMaterial,
  saveSelectedMaterial,
  selectMaterial,
  setSelectedMaterialDefault,
} from "./settings-materials.js";
import { browseOutputFolder } from "./settings-output-folder.js";
import { outputFolderFieldId } from "./settings-panels.js";
import {
  renderSettings,
  settingsChangedSinceDrawn,
  settingsContainer,
  settingsTab,
} from "./settings-render.js";

export { applySettings, browseOutputFolder, renderSettings, saveSettings, updateQuotes };

const actions = {
  "browse-output-folder": () => browseOutputFolder(outputFolderFieldId),
  "add-material": addMaterial,
  "save-material": saveSelectedMaterial,
  "default-material": setSelectedMaterialDefault,
  "delete-material": deleteSelectedMaterial,
};

function onClick(event) {
  const target = event.target.closest(
    "[data-tab], [data-toggle], [data-material-index], [data-action]",
  );
  if (!target) return;
  if (target.dataset.tab) settingsTab(target.dataset.tab);
  else if (target.dataset.toggle) toggleSetting(target.dataset.toggle);
  else if (target.dataset.materialIndex) selectMaterial(Number(target.dataset.materialIndex));
  else actions[target.dataset.action]?.();
}

// Text fields and colour pickers apply at every change while they are edited.
function onInput(event) {
  const target = event.target;
  if (target.matches("textarea[data-quotes]")) updateQuotes(target.value);
  else if (target.matches("input[data-setting]"))
    settingInput(target.dataset.setting, target.value);
}

// Drop-down lists apply when a new entry is chosen.
function onChange(event) {
  const target = event.target;
  if (!target.matches("select")) return;
  if (target.matches("[data-theme-preset]")) themePreset(target.value);
  else if (target.matches("[data-number]"))
    settingInput(target.dataset.setting, Number(target.value));
  else if (target.dataset.setting) settingInput(target.dataset.setting, target.value);
}

export function initSettings() {
  const container = settingsContainer();
  if (!container) return;
  container.addEventListener("click", onClick);
  container.addEventListener("input", onInput);
  container.addEventListener("change", onChange);
  renderSettings();
}

// From the page-wide refresh: the panels are redrawn only when something other than the
// settings screen changed the settings (an opened job file, the setup dialog), so a field
// being typed in keeps its focus and its text.
export function renderSettingsPage() {
  if (settingsChangedSinceDrawn()) renderSettings();
}
