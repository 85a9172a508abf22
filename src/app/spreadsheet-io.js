// Spreadsheet files for the cut list and the Part Library's production list: picking one and
// reading its bytes through the desktop program, reading its rows, and writing the cut list
// back out. The one place the page reaches the spreadsheet reader and writers.
import { bridgeAvailable, invoke } from "../adapters/bridge.js";
import { base64ToBytes, bytesToBase64, downloadBytesFile } from "../adapters/byte-files.js";
import { parseDelimitedRows } from "../engine/parts/quantity-list.js";
import { saveOutputFileArgs, savedNotice } from "../engine/delivery.js";
import { toast } from "./notices.js";
import { jobDocument } from "./store.js";

export const XLSX_TYPE = "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet";

// HOOK (spreadsheet reader): until the workbook reader is merged in, text files are read with
// the quantity list's splitter and workbooks are refused with a message.
async function reader() {
  return {
    readCutListFile(bytes, fileName) {
      if (!/\.(?:csv|tsv|txt)$/i.test(fileName)) {
        return { message: `Kerfwise cannot read ${fileName} yet: save it as CSV and import that.` };
      }
      const text = new TextDecoder().decode(bytes);
      return { sheets: [fileName], sheet: fileName, rows: parseDelimitedRows(text) };
    },
    writeCutListXlsx: null,
    cutListCsv: (rows) => rows.map((row) => row.map(csvCell).join(",")).join("\r\n") + "\r\n",
  };
}

function csvCell(text) {
  const value = String(text ?? "");
  return /[",\r\n]/.test(value) ? `"${value.replace(/"/g, '""')}"` : value;
}

// { fileName, bytes } of the file the user picks, or null when none is picked. Rejects with
// the desktop program's message when the file cannot be read.
export async function pickSpreadsheet() {
  const picked = await invoke("pick_spreadsheet_file");
  if (!picked) return null;
  return { fileName: String(picked.fileName ?? ""), bytes: base64ToBytes(picked.bytes) };
}

// { sheets, sheet, rows } or { message }. `options.sheet`: the sheet to read (the first when
// not given).
export async function readSpreadsheet(bytes, fileName, options = {}) {
  return (await reader()).readCutListFile(bytes, fileName, options);
}

export async function cutListCsvText(table) {
  return (await reader()).cutListCsv(table);
}

// The workbook's bytes, or null while no workbook writer is at hand.
export async function cutListXlsxBytes(table) {
  const write = (await reader()).writeCutListXlsx;
  return write ? write(table) : null;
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
      console.warn("Desktop output save failed. Falling back to download.", error);
    }
  }
  downloadBytesFile(fileName, bytes, type);
  return null;
}
