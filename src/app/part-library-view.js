// The Part Library screen. Placeholder exports so the shell can call them before the screen is
// built.
export function renderPartLibraryPage() {}
export function addDxfParts() {}
export function loadProductionListFile() {}
