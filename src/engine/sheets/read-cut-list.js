// Reading a cut list kept in a spreadsheet file (.xlsx, .ods, .csv, .tsv) into rows of cell
// text, the way the grid reads a pasted block. Which row is the header and which columns the
// grid takes is the page's matching; this gives it every row of one sheet, in order.
import * as XLSX from "../../vendor/sheetjs/xlsx.mjs";
import { checkZip, startsWith, ZIP_LIMITS, ZIP_SIGNATURE } from "./zip-check.js";

export const READ_LIMITS = Object.freeze({
  mostBytes: 20 * 1024 * 1024,
  mostRows: 20000,
  mostColumns: 256,
});

// The file kinds read, by the name's extension.
const KINDS = {
  xlsx: "workbook",
  xlsm: "workbook",
  ods: "workbook",
  csv: "text",
  tsv: "text",
  txt: "text",
};

export const READ_EXTENSIONS = Object.freeze(Object.keys(KINDS));

// An encrypted .xlsx (and an old binary .xls) is an OLE compound file, not a zip.
const COMPOUND_FILE_SIGNATURE = [0xd0, 0xcf, 0x11, 0xe0, 0xa1, 0xb1, 0x1a, 0xe1];

const WHOLE = new Intl.NumberFormat("en-US");

function extensionOf(fileName) {
  const match = /\.([^./\\]+)$/.exec(String(fileName));
  return match ? match[1].toLowerCase() : "";
}

function refuse(notice) {
  return { ok: false, notice };
}

const ZIP_NOTICES = {
  broken: (name) => `"${name}" is damaged: its zip directory does not read.`,
  "too-large": (name, limits) =>
    `"${name}" would unpack to more than ${megabytes(limits.mostUnpackedBytes)}; ` +
    "Kerfwise does not open it.",
  "too-many": (name, limits) =>
    `"${name}" holds more than ${WHOLE.format(limits.mostEntries)} files; ` +
    "Kerfwise does not open it.",
  "too-tight": (name, limits, ratio) =>
    `"${name}" is packed ${WHOLE.format(ratio)} to 1, tighter than any workbook ` +
    `(at most ${limits.mostRatio} to 1); Kerfwise does not open it.`,
};

function megabytes(bytes) {
  return `${WHOLE.format(Math.round(bytes / (1024 * 1024)))} MB`;
}

// A number as the grid reads it back: at most 15 significant digits, as spreadsheets show
// them, so a formula's 30.599999999999998 comes in as 30.6.
export function numberText(value) {
  if (!Number.isFinite(value)) return String(value);
  return String(Number(value.toPrecision(15)));
}

// A fraction as a spreadsheet writes it: 11 1/4, 3/8, -2 1/2.
const FRACTION = /^(-?)(?:(\d+) )?(\d+)\/(\d+)$/;

function fractionValue(text) {
  const match = FRACTION.exec(text);
  if (!match || Number(match[4]) === 0) return null;
  const value = Number(match[2] ?? 0) + Number(match[3]) / Number(match[4]);
  return match[1] === "-" ? -value : value;
}

// The text a cell shows under its number format; some writers leave it out of the file.
function shownText(cell) {
  if (typeof cell.w === "string") return cell.w.trim();
  if (typeof cell.z !== "string" || cell.z === "General") return "";
  for (const format of [cell.z, cell.z.replace(/^0(?= )/, "#")]) {
    try {
      return XLSX.SSF.format(format, cell.v).trim();
    } catch {
      // The library formats fractions with a whole part of "#", not "0" as Calc writes.
    }
  }
  return "";
}

// A number cell's text: a fraction-formatted cell as it shows (11 1/4) when that is exactly its
// value, a date or time as it shows, any other number by its value.
function numberCellText(cell) {
  const shown = shownText(cell);
  if (shown !== "" && /\//.test(cell.z ?? "")) {
    const value = fractionValue(shown);
    if (value !== null && Math.abs(value - cell.v) < 1e-9) return shown;
  }
  if (shown !== "" && cell.z !== undefined && XLSX.SSF.is_date(cell.z)) return shown;
  return numberText(cell.v);
}

function cellText(cell) {
  if (!cell || cell.v === undefined || cell.v === null) return "";
  switch (cell.t) {
    case "n":
      return numberCellText(cell);
    case "b":
      return cell.v ? "TRUE" : "FALSE";
    case "s":
      return String(cell.v);
    default:
      // Errors (#DIV/0!) and dates as the cell shows them.
      return typeof cell.w === "string" ? cell.w : String(cell.v);
  }
}

// The sheet's rows from row 1 and column A, so rows[i][j] is the cell at row i + 1 and column
// j + 1 (a row's trailing empty cells left out); an empty row is an empty array. A merged
// range keeps its text in its first cell, the rest empty.
function sheetRows(sheet, limits) {
  const range = sheet["!ref"] ? XLSX.utils.decode_range(sheet["!ref"]) : null;
  if (!range) return { rows: [] };
  if (range.e.c + 1 > limits.mostColumns) return { tooWide: true };
  const data = sheet["!data"] ?? [];
  const rows = [];
  for (let r = 0; r <= range.e.r; r += 1) {
    const cells = data[r] ?? [];
    const row = [];
    for (let c = 0; c <= range.e.c; c += 1) row.push(cellText(cells[c]));
    while (row.length > 0 && row[row.length - 1] === "") row.pop();
    rows.push(row);
  }
  return { rows };
}

// Text files: UTF-8 (a byte-order mark dropped), else the Windows code page spreadsheet
// programs save CSV in.
function decodedText(bytes) {
  try {
    return new TextDecoder("utf-8", { fatal: true, ignoreBOM: false }).decode(bytes);
  } catch {
    return new TextDecoder("windows-1252").decode(bytes);
  }
}

// The separator of a text file: a tab for .tsv; otherwise the commonest of comma, tab and
// semicolon in the first line, a comma when none is there.
function separatorOf(text, ext) {
  if (ext === "tsv") return "\t";
  const end = text.indexOf("\n");
  const first = end < 0 ? text : text.slice(0, end);
  let best = ",";
  let most = 0;
  for (const candidate of [",", "\t", ";"]) {
    const count = first.split(candidate).length - 1;
    if (count > most) [best, most] = [candidate, count];
  }
  return best;
}

function readWorkbook(bytes, ext, kind, limits) {
  const options = { dense: true, sheetRows: limits.mostRows + 1, cellNF: true };
  if (kind === "text") {
    // The separator is said first, so the text is read as delimited cells whatever it begins
    // with (the library would take "TABLE…" or "<…" for other formats), and every cell stays
    // the text it is: 23 1/2 is no date and 0030 no number.
    const text = decodedText(bytes);
    const said = text.startsWith("sep=") ? text : `sep=${separatorOf(text, ext)}\n${text}`;
    return XLSX.read(said, { ...options, type: "string", raw: true });
  }
  return XLSX.read(bytes, { ...options, type: "array", cellFormula: false, cellHTML: false });
}

function workbookProblem(bytes, name, kind, ext, zipLimits) {
  const zip = startsWith(bytes, ZIP_SIGNATURE);
  if (startsWith(bytes, COMPOUND_FILE_SIGNATURE)) {
    return kind === "workbook"
      ? {
          notice:
            `"${name}" is encrypted (saved with a password) or is an old Excel file; ` +
            "save it without a password as .xlsx or .ods and import it again.",
        }
      : { notice: `"${name}" is not a .${ext} text file: it holds an Office document.` };
  }
  if (kind === "text") {
    return zip ? { notice: `"${name}" is not a .${ext} text file: it holds a zip file.` } : {};
  }
  if (!zip) return { notice: `"${name}" is not a .${ext} workbook: it does not hold one.` };
  const checked = checkZip(bytes, zipLimits);
  if (!checked.ok) {
    return { notice: ZIP_NOTICES[checked.reason](name, zipLimits, checked.ratio) };
  }
  const names = new Set(checked.names);
  const isWorkbook =
    ext === "ods" ? names.has("content.xml") : [...names].some((n) => /^xl\/workbook\d*\./.test(n));
  if (!isWorkbook) {
    if (ext === "ods" && names.has("META-INF/manifest.xml") && names.size <= 3) {
      return { notice: `"${name}" is not a .${ext} workbook: it holds no sheets.` };
    }
    return { notice: `"${name}" is a zip file but not a .${ext} workbook.` };
  }
  return { bytes: checked.bytes };
}

// Reads a spreadsheet file's bytes (a Uint8Array or ArrayBuffer). `options.sheet` names the
// sheet to read (the first when absent). Answers { ok: true, sheets, sheet, rows } (the
// workbook's sheet names, the one read, its rows as sheetRows gives them), or
// { ok: false, notice } with one message that names the file.
export function readCutListFile(bytes, fileName, options = {}) {
  const limits = { ...READ_LIMITS, ...options.limits };
  const zipLimits = { ...ZIP_LIMITS, ...options.zipLimits };
  const data = bytes instanceof Uint8Array ? bytes : new Uint8Array(bytes ?? []);
  const name = String(fileName ?? "") || "The file";
  const ext = extensionOf(name);
  const kind = KINDS[ext];
  if (!kind) {
    return refuse(
      `"${name}" is not a file Kerfwise imports: choose a .xlsx, .ods, .csv or .tsv file.`,
    );
  }
  if (data.length === 0) return refuse(`"${name}" is empty.`);
  if (data.length > limits.mostBytes) {
    return refuse(
      `"${name}" is larger than ${megabytes(limits.mostBytes)}; Kerfwise imports smaller files.`,
    );
  }
  const problem = workbookProblem(data, name, kind, ext, zipLimits);
  if (problem.notice) return refuse(problem.notice);

  let workbook;
  try {
    workbook = readWorkbook(problem.bytes ?? data, ext, kind, limits);
  } catch (error) {
    const said = String(error?.message ?? error);
    if (/encrypt|password/i.test(said)) {
      return refuse(
        `"${name}" is encrypted (saved with a password); save it without one and import it again.`,
      );
    }
    return refuse(`"${name}" could not be read as a .${ext} file: ${said}`);
  }
  const sheets = workbook.SheetNames ?? [];
  if (sheets.length === 0) return refuse(`"${name}" holds no sheet.`);
  const sheet =
    options.sheet === undefined || options.sheet === null ? sheets[0] : String(options.sheet);
  if (!sheets.includes(sheet)) return refuse(`"${name}" has no sheet named "${sheet}".`);

  const read = sheetRows(workbook.Sheets[sheet], limits);
  const where = kind === "text" ? "" : ` in sheet "${sheet}"`;
  if (read.tooWide) {
    return refuse(
      `"${name}" has more than ${WHOLE.format(limits.mostColumns)} columns${where}; ` +
        "Kerfwise imports no wider sheet.",
    );
  }
  if (read.rows.length > limits.mostRows) {
    return refuse(
      `"${name}" has more than ${WHOLE.format(limits.mostRows)} rows${where}; ` +
        `Kerfwise imports at most ${WHOLE.format(limits.mostRows)} rows at a time.`,
    );
  }
  return { ok: true, sheets, sheet, rows: read.rows };
}
