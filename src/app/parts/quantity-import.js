// Quantity lists (text files or workbooks): picking one through the desktop bridge and
// merging it into the part job, and the example list offered as a download.
import { bridgeAvailable } from "../../adapters/bridge.js";
import { downloadTextFile } from "../../adapters/downloads.js";
import {
  IMPORT_TEMPLATE_NAME,
  IMPORT_TEMPLATE_TEXT,
  isTextList,
  mergeProductionList,
  parseProductionList,
  productionListFromSheet,
  NO_LINES_NOTICE,
} from "../../engine/parts/quantity-list.js";
import { textOf } from "../../engine/values.js";
import { toast } from "../notices.js";
import { change } from "../store.js";
import { emptyPartGenerated } from "./runtime.js";
import { pickSpreadsheet, readSpreadsheet } from "../spreadsheet-io.js";

// The lines of a picked list: a text file (CSV, TSV, TXT) read as UTF-8 by the list's own
// rules, a workbook (.xlsx, .ods) by its first sheet's cells. { lines } or { error }.
async function listLines({ fileName, bytes }) {
  if (isTextList(fileName)) {
    try {
      return {
        lines: parseProductionList(new TextDecoder("utf-8", { fatal: true }).decode(bytes)),
      };
    } catch {
      return { error: `${fileName} is not UTF-8 text.` };
    }
  }
  const read = await readSpreadsheet(bytes, fileName);
  if (read.message) return { error: read.message };
  return { lines: productionListFromSheet(read.rows) };
}

export async function loadProductionListFile() {
  if (!bridgeAvailable()) {
    toast("CSV/TSV quantity import is available in the installed desktop app.");
    return;
  }
  let picked;
  try {
    picked = await pickSpreadsheet("productionList");
  } catch (error) {
    toast(`Could not open quantity list: ${textOf(error)}`);
    return;
  }
  if (!picked) return;
  const { lines, error } = await listLines(picked);
  if (error !== undefined) {
    toast(`Could not open quantity list: ${error}`);
    return;
  }
  // A list without usable lines changes nothing, so nothing is persisted or redrawn.
  if (lines.length === 0) {
    toast(NO_LINES_NOTICE);
    return;
  }
  const result = change("library", (doc) => {
    emptyPartGenerated();
    return mergeProductionList(doc, lines);
  });
  toast(result.notice);
}

export function downloadPartImportTemplate() {
  downloadTextFile(IMPORT_TEMPLATE_NAME, IMPORT_TEMPLATE_TEXT, "text/csv");
}
