// A production list picked as a file's bytes: delimited text read as it always was, or a
// workbook (.xlsx, .ods) whose first sheet's rows are read the same way.
import { readCutListFile } from "../sheets/read-cut-list.js";
import { parseProductionList, productionListOfRows } from "./quantity-list.js";

const WORKBOOK = /\.(xlsx|xlsm|ods)$/i;

// The rows of a sheet as the text reader gives them: cells trimmed, rows with no text dropped.
export function trimmedRows(rows) {
  return rows
    .map((row) => row.map((cell) => cell.trim()))
    .filter((row) => row.some((cell) => cell !== ""));
}

// { ok: true, lines } or { ok: false, error } with the text that follows "Could not open
// quantity list: ".
export function readProductionListFile(bytes, fileName) {
  if (WORKBOOK.test(String(fileName ?? ""))) {
    const read = readCutListFile(bytes, fileName);
    if (!read.ok) return { ok: false, error: read.notice };
    return { ok: true, lines: productionListOfRows(trimmedRows(read.rows)) };
  }
  let text;
  try {
    text = new TextDecoder("utf-8", { fatal: true, ignoreBOM: true }).decode(bytes);
  } catch {
    return { ok: false, error: "stream did not contain valid UTF-8" };
  }
  return { ok: true, lines: parseProductionList(text) };
}
