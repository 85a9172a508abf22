// The Part Library screen's top-bar actions; the screen itself is not built yet.
export function addDxfParts() {}
export function loadProductionListFile() {}
