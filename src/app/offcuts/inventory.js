// The offcut inventory, kept by the desktop program in its database: every read and change
// is one command, and the page keeps no copy of its own beyond what it last showed.
import { bridgeAvailable, invoke } from "../../adapters/bridge.js";
import { jobUnits } from "../../engine/units.js";
import { toast } from "../notices.js";

export const NEEDS_DESKTOP = "The offcut inventory needs the desktop program.";

function units(settings) {
  return jobUnits(settings);
}

export function inventoryAvailable() {
  return bridgeAvailable();
}

// What the inventory last had to tell the user (a damaged file set aside and a new one
// started), kept for the Offcuts screen until the user has seen it there.
let heldNotice = "";

export function inventoryNotice() {
  return heldNotice;
}

export function dismissInventoryNotice() {
  heldNotice = "";
}

// One command; a notice in its answer is shown at once and held for the Offcuts screen.
async function call(name, args) {
  const answer = await invoke(name, args);
  if (typeof answer?.notice === "string" && answer.notice !== "") {
    heldNotice = answer.notice;
    toast(answer.notice);
  }
  return answer;
}

// Every offcut, or those of one material, in the job's units.
export async function listOffcuts(settings, material) {
  const args = { units: units(settings) };
  if (material) args.material = material;
  const answer = await call("list_offcuts", args);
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
  return call("add_offcuts", { units: units(settings), offcuts });
}

export function editOffcut(settings, code, changes) {
  return call("edit_offcut", { code, units: units(settings), ...changes });
}

// Answers the removed offcuts, as add_offcuts takes them back.
export async function removeOffcuts(settings, codes) {
  const answer = await call("remove_offcuts", { codes, units: units(settings) });
  return Array.isArray(answer?.removed) ? answer.removed : [];
}

export function markJobCut(settings, job, used, leftovers) {
  return call("mark_job_cut", { job, units: units(settings), used, leftovers });
}

export function undoMarkJobCut(settings) {
  return call("undo_mark_job_cut", { units: units(settings) });
}
