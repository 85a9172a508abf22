// Spreadsheet files for the cut list and the Part Library's production list: picking one and
// reading its bytes through the desktop program, reading its rows, and writing the cut list
// and the parts list back out. The reader and writers (and the library under them) are
// loaded the first time a file is read or written, so the start does not carry them.
import { bridgeAvailable, invoke } from "../adapters/bridge.js";
import { base64ToBytes, bytesToBase64, downloadBytesFile } from "../adapters/byte-files.js";
import { saveOutputFileArgs, savedNotice, FOLDER_SAVE_FAILED_LOG } from "../engine/delivery.js";
import { toast } from "./notices.js";
import { jobDocument } from "./store.js";

export const XLSX_TYPE = "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet";

const reading = () => import("../engine/sheets/read-cut-list.js");
const writing = () => import("../engine/sheets/write-cut-list.js");

// { fileName, bytes } of the file the user picks, or null when none is picked. `purpose`
// ("cutList" or "productionList") names the dialog. Rejects with the desktop program's
// message when the file cannot be read.
export async function pickSpreadsheet(purpose = "cutList") {
  const picked = await invoke("pick_spreadsheet_file", { purpose });
  if (!picked) return null;
  return { fileName: String(picked.fileName ?? ""), bytes: base64ToBytes(picked.contentBase64) };
}

// { sheets, sheet, rows } or { message }. `options.sheet`: the sheet to read (the first when
// not given).
export async function readSpreadsheet(bytes, fileName, options = {}) {
  const { readCutListFile } = await reading();
  const read = readCutListFile(bytes, fileName, options);
  return read.ok ? read : { message: read.notice };
}

// `rows`: the cut list's rows to write; `columns`: { columns, labels } of the grid.
export async function cutListCsvText(rows, columns) {
  return (await writing()).cutListCsv(rows, columns);
}

export async function cutListXlsxBytes(rows, columns) {
  return (await writing()).writeCutListXlsx(rows, columns);
}

// `layout`: a package laid out on sheets, as the package gives it.
export async function partsListCsvText(layout) {
  return (await writing()).partsListCsv(layout);
}

// Saves bytes as the delivery chain saves text: into the output folder tree when one is set
// in the desktop program, else as a download.
export async function deliverBytes(fileName, bytes, type) {
  const doc = jobDocument();
  if (bridgeAvailable() && String(doc.settings?.outputFolder ?? "").trim() !== "") {
    try {
      const args = saveOutputFileArgs(doc, fileName, "");
      delete args.content;
      const savedPath = await invoke("save_output_file", {
        ...args,
        contentBase64: bytesToBase64(bytes),
      });
      toast(savedNotice(fileName));
      console.log("Saved output:", savedPath);
      return savedPath;
    } catch (error) {
      console.warn(FOLDER_SAVE_FAILED_LOG, error);
    }
  }
  downloadBytesFile(fileName, bytes, type);
  return null;
}
