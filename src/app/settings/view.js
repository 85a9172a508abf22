// The settings screen: six tabs that edit the job document's settings and apply every change
// at once. Its panels are redrawn after every change of the settings (the page's appearance is
// applied from the start, see appearance.js).
import { jobDocument, onChange } from "../store.js";
import { settingFieldReading, showReading } from "./length-fields.js";
import {
  chooseSetting,
  settingInput,
  themePreset,
  toggleSetting,
  updateQuotes,
} from "./changes.js";
import {
  addMaterial,
  addSheetSize,
  removeSheetSize,
  deleteSelectedMaterial,
  showMaterialSideReading,
  saveSelectedMaterial,
  selectMaterial,
  setSelectedMaterialDefault,
  toggleSelectedMaterialGrain,
} from "./materials.js";
import { browseOutputFolder } from "./output-folder.js";
import { outputFolderFieldId } from "./panels.js";
import { chooseUnits } from "./units.js";
import { redrawSettingsIfChanged, settingsContainer, settingsTab } from "./render.js";

const actions = {
  "browse-output-folder": () => browseOutputFolder(outputFolderFieldId),
  "add-material": addMaterial,
  "save-material": saveSelectedMaterial,
  "default-material": setSelectedMaterialDefault,
  "delete-material": deleteSelectedMaterial,
  "material-grain": toggleSelectedMaterialGrain,
  "add-sheet-size": addSheetSize,
};

function onClick(event) {
  const target = event.target.closest(
    "[data-tab], [data-toggle], [data-material-index], [data-action]",
  );
  if (!target) return;
  if (target.dataset.tab) settingsTab(target.dataset.tab);
  else if (target.dataset.toggle) toggleSetting(target.dataset.toggle);
  else if (target.dataset.materialIndex) selectMaterial(Number(target.dataset.materialIndex));
  else if (target.dataset.sizeIndex) removeSheetSize(Number(target.dataset.sizeIndex));
  else actions[target.dataset.action]?.();
}

// Text fields and colour pickers apply at every change while they are edited; a length or
// sheet size that cannot be read is refused and the setting keeps its value.
function onInput(event) {
  const target = event.target;
  if (target.matches("textarea[data-quotes]")) updateQuotes(target.value);
  else if (target.matches("input[data-setting]")) typedSetting(target);
  else if (target.matches("input[data-material-side]")) showMaterialSideReading(target);
}

function typedSetting(input) {
  const reading = settingFieldReading(input, jobDocument().settings);
  if (reading) showReading(input, reading);
  if (!reading || reading.ok) settingInput(input.dataset.setting, input.value);
}

// Drop-down lists apply when a new entry is chosen.
function onListChange(event) {
  const target = event.target;
  if (!target.matches("select")) return;
  if (target.matches("[data-theme-preset]")) themePreset(target.value);
  else if (target.matches("[data-units]")) chooseUnits(target.value);
  else if (target.matches("[data-redraw]")) chooseSetting(target.dataset.setting, target.value);
  else if (target.matches("[data-number]"))
    settingInput(target.dataset.setting, Number(target.value));
  else if (target.dataset.setting) settingInput(target.dataset.setting, target.value);
}

export function initSettings() {
  const container = settingsContainer();
  container.addEventListener("click", onClick);
  container.addEventListener("input", onInput);
  container.addEventListener("change", onListChange);
  onChange("settings", redrawSettingsIfChanged);
}

export { saveSettings } from "./changes.js";
