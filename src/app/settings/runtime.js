// The settings screen's runtime values, never persisted: the current tab and the position of
// the material being edited. The page starts on General with the first material.
let currentTab = "general";
let selectedMaterial = 0;

export function currentSettingsTab() {
  return currentTab;
}

export function setCurrentSettingsTab(id) {
  currentTab = id;
}

export function selectedMaterialIndex() {
  return selectedMaterial;
}

export function setSelectedMaterialIndex(index) {
  selectedMaterial = index;
}
