// "Import Cut List…" and "Export" on the Production screen: a cut list read from a spreadsheet
// file into the grid (added below the rows or in their place, as the user says, in one undo
// step), and the cut list, the parts list per sheet and the cutting list written out.
import { bridgeAvailable } from "../adapters/bridge.js";
import { gridColumns } from "../engine/cabinets.js";
import { cutListFromLines, importNotice } from "../engine/cut-list-import.js";
import {
  cutListFileName,
  exportColumns,
  exportedRows,
  partsListFileName,
} from "../engine/cut-list-export.js";
import { cuttingListCsv } from "../engine/cutting-list.js";
import { cuttingListFileName } from "../engine/names.js";
import { storedPackageLayout } from "../engine/package.js";
import { rowHasRealData } from "../engine/row-record.js";
import { sheetLayoutsOn } from "../engine/layout/sheet-layout.js";
import { textOf } from "../engine/values.js";
import { downloadText } from "./delivery.js";
import { toast } from "./notices.js";
import { jobDocument } from "./store.js";
import { focusActiveCell, importBlock } from "./grid/grid.js";
import {
  XLSX_TYPE,
  cutListCsvText,
  cutListXlsxBytes,
  deliverBytes,
  partsListCsvText,
  pickSpreadsheet,
  readSpreadsheet,
} from "./spreadsheet-io.js";

export const IMPORT_NEEDS_DESKTOP =
  "Cut list import from spreadsheet files is available in the installed desktop app.";

function byId(id) {
  return document.getElementById(id);
}

// The file being imported while the dialog asks how: its name, bytes and what was read.
let pending = null;

function closeImportDialog() {
  byId("cut-list-import").hidden = true;
  pending = null;
}

function countText(count) {
  return `${count} ${count === 1 ? "row" : "rows"}`;
}

// The cut list found on the chosen sheet, or a message.
function foundOn(read) {
  const settings = jobDocument().settings;
  return cutListFromLines(read.rows ?? [], gridColumns(settings), settings);
}

function showChoice() {
  const { fileName, read, found } = pending;
  const held = jobDocument().rows.filter(rowHasRealData).length;
  byId("cut-list-import-text").textContent =
    `${fileName}: ${countText(found.block.length)} found. ` +
    `The cut list holds ${countText(held)}: add the file's rows below them, or replace them?`;
  const sheets = read.sheets ?? [];
  const field = byId("cut-list-import-sheet-field");
  field.hidden = sheets.length < 2;
  const select = byId("cut-list-import-sheet");
  select.replaceChildren(
    ...sheets.map((name) => {
      const option = document.createElement("option");
      option.value = name;
      option.textContent = name;
      return option;
    }),
  );
  select.value = read.sheet ?? sheets[0] ?? "";
  byId("cut-list-import").hidden = false;
  byId("cut-list-import-replace").focus();
}

function finishImport(replace) {
  const { fileName, found } = pending;
  closeImportDialog();
  importBlock(found.block, found.targets, replace);
  toast(importNotice(found, fileName, replace));
  focusActiveCell();
}

// Another sheet of the workbook chosen in the dialog: read again, the dialog says what it holds.
async function chooseSheet(sheet) {
  if (!pending) return;
  const current = pending;
  const read = await readSpreadsheet(current.bytes, current.fileName, { sheet });
  if (pending !== current) return;
  if (read.message) {
    toast(read.message);
    return;
  }
  const found = foundOn(read);
  if (found.message) {
    toast(`${sheet}: ${found.message}`);
    byId("cut-list-import-sheet").value = current.read.sheet;
    return;
  }
  pending = { ...current, read, found };
  showChoice();
}

export async function importCutListFile() {
  if (!bridgeAvailable()) {
    toast(IMPORT_NEEDS_DESKTOP);
    return;
  }
  let picked;
  try {
    picked = await pickSpreadsheet();
  } catch (error) {
    toast(`Could not open the cut list: ${textOf(error)}`);
    return;
  }
  if (!picked) return;
  const read = await readSpreadsheet(picked.bytes, picked.fileName);
  if (read.message) {
    toast(read.message);
    return;
  }
  const found = foundOn(read);
  if (found.message) {
    toast(`${picked.fileName}: ${found.message}`);
    return;
  }
  pending = { ...picked, read, found };
  // An empty cut list has nothing to keep: the rows simply come in.
  if (!jobDocument().rows.some(rowHasRealData)) {
    finishImport(true);
    return;
  }
  showChoice();
}

function exportNote(text) {
  byId("cut-list-export-note").textContent = text;
  toast(text);
}

async function exportCutList(kind) {
  const doc = jobDocument();
  const rows = exportedRows(doc);
  if (rows.length === 0) {
    exportNote("The cut list is empty: there is nothing to export.");
    return;
  }
  const columns = exportColumns(doc.settings);
  if (kind === "csv") {
    await downloadText(cutListFileName(doc, "csv"), await cutListCsvText(rows, columns));
    return;
  }
  await deliverBytes(
    cutListFileName(doc, "xlsx"),
    await cutListXlsxBytes(rows, columns),
    XLSX_TYPE,
  );
}

export const NEEDS_SHEETS =
  "The parts list per sheet comes from a package laid out on sheets: turn on Lay pieces out on sheets, then Build CNC Files.";
export const NEEDS_GUILLOTINE =
  "The cutting list comes from guillotine layouts: choose Guillotine (panel saw) cuts, then Build CNC Files.";

// The package's layout on its sheets, or null when the stored package is not laid out on
// sheets for this cut list.
function sheetLayout(doc) {
  if (!sheetLayoutsOn(doc.settings) || !Array.isArray(doc.generated?.sheetLayouts)) return null;
  const laid = storedPackageLayout(doc);
  return laid && laid.files.some((file) => file.sheet) ? laid : null;
}

async function exportSheetList(kind) {
  const doc = jobDocument();
  const laid = sheetLayout(doc);
  if (laid === null) {
    exportNote(NEEDS_SHEETS);
    return;
  }
  if (kind === "parts") {
    await downloadText(partsListFileName(doc), await partsListCsvText(laid));
    return;
  }
  const cuts = cuttingListCsv(laid, doc.settings);
  if (cuts === "") {
    exportNote(NEEDS_GUILLOTINE);
    return;
  }
  await downloadText(cuttingListFileName(doc), cuts);
}

function exportChosen(kind) {
  byId("cut-list-export-note").textContent = "";
  if (kind === "xlsx" || kind === "csv") return exportCutList(kind);
  return exportSheetList(kind);
}

export function openExport() {
  byId("cut-list-export-note").textContent = "";
  byId("cut-list-export").hidden = false;
  byId("cut-list-export").querySelector("[data-export]").focus();
}

function closeExport() {
  byId("cut-list-export").hidden = true;
}

export function initCutListFiles() {
  byId("cut-list-import-cancel").addEventListener("click", closeImportDialog);
  byId("cut-list-import-append").addEventListener("click", () => pending && finishImport(false));
  byId("cut-list-import-replace").addEventListener("click", () => pending && finishImport(true));
  byId("cut-list-import-sheet").addEventListener("change", (event) =>
    chooseSheet(event.target.value),
  );
  byId("cut-list-export-close").addEventListener("click", closeExport);
  byId("cut-list-export").addEventListener("click", (event) => {
    const button = event.target.closest("[data-export]");
    if (button) exportChosen(button.dataset.export);
  });
  document.addEventListener("keydown", (event) => {
    if (event.key !== "Escape") return;
    if (!byId("cut-list-import").hidden) closeImportDialog();
    if (!byId("cut-list-export").hidden) closeExport();
  });
}
