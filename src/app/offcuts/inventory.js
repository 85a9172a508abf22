// The offcut inventory, kept by the desktop program in its database: every read and change
// is one command, and the page keeps no copy of its own beyond what it last showed.
import { bridgeAvailable, invoke } from "../../adapters/bridge.js";
import { jobUnits } from "../../engine/units.js";

export const NEEDS_DESKTOP = "The offcut inventory needs the desktop program.";

function units(settings) {
  return jobUnits(settings);
}

export function inventoryAvailable() {
  return bridgeAvailable();
}

// Every offcut, or those of one material, in the job's units.
export async function listOffcuts(settings, material) {
  const args = { units: units(settings) };
  if (material) args.material = material;
  const answer = await invoke("list_offcuts", args);
  return Array.isArray(answer?.offcuts) ? answer.offcuts : [];
}

// The inventory as a layout offers it; none when it cannot be read (the layouts then use new
// sheets only, as they would without an inventory).
export async function offcutsForLayouts(settings) {
  if (!bridgeAvailable()) return [];
  try {
    return await listOffcuts(settings);
  } catch {
    return [];
  }
}

export function addOffcuts(settings, offcuts) {
  return invoke("add_offcuts", { units: units(settings), offcuts });
}

export function editOffcut(settings, code, changes) {
  return invoke("edit_offcut", { code, units: units(settings), ...changes });
}

export function removeOffcuts(codes) {
  return invoke("remove_offcuts", { codes });
}

export function markJobCut(settings, job, used, leftovers) {
  return invoke("mark_job_cut", { job, units: units(settings), used, leftovers });
}

export function undoMarkJobCut() {
  return invoke("undo_mark_job_cut", {});
}
