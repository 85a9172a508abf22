// Quantity lists: picking one through the desktop bridge and merging it into the part job, and
// the example list offered as a download.
import { bridgeAvailable, invoke } from "../../adapters/bridge.js";
import { downloadTextFile } from "../../adapters/downloads.js";
import {
  IMPORT_TEMPLATE_NAME,
  IMPORT_TEMPLATE_TEXT,
  importProductionList,
  parseProductionList,
  NO_LINES_NOTICE,
} from "../../engine/parts/quantity-list.js";
import { textOf } from "../../engine/values.js";
import { toast } from "../notices.js";
import { change } from "../store.js";
import { emptyPartGenerated } from "./runtime.js";

export async function loadProductionListFile() {
  if (!bridgeAvailable()) {
    toast("CSV/TSV quantity import is available in the installed desktop app.");
    return;
  }
  let picked;
  try {
    picked = await invoke("pick_production_list_file");
  } catch (error) {
    toast(`Could not open quantity list: ${textOf(error)}`);
    return;
  }
  if (!picked) return;
  const content = textOf(picked.content);
  // A list without usable lines changes nothing, so nothing is persisted or redrawn.
  if (parseProductionList(content).length === 0) {
    toast(NO_LINES_NOTICE);
    return;
  }
  const result = change("library", (doc) => {
    emptyPartGenerated();
    return importProductionList(doc, content);
  });
  toast(result.notice);
}

export function downloadPartImportTemplate() {
  downloadTextFile(IMPORT_TEMPLATE_NAME, IMPORT_TEMPLATE_TEXT, "text/csv");
}
