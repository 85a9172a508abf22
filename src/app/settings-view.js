// The settings screen. Placeholder exports so the shell can call them before the screen is
// built.
export function initSettings() {}
export function renderSettingsPage() {}
export function applySettings() {}
export function browseOutputFolder() {
  return Promise.resolve();
}
export function updateQuotes() {}
