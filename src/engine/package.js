// The production package (one DXF per group, the label sheet, the shop report), its file
// names and output categories, and the decisions of the delivery chain.
import { cabinetReportLines, cabinetsOn, labelOrder, labelSequence } from "./cabinets.js";
import { systemClock } from "./job/clock.js";
import { addRecentJob } from "./job/recent-jobs.js";
import { edgeBandingTotals, edgeText, pieceRuns, sheetEstimate } from "./cut-list.js";
import { costReportLines, jobCosts } from "./costs.js";
import { camLabel, writeCamDxf } from "./dxf/cam-writer.js";
import { dxfReadBackProblem } from "./dxf/read-back.js";
import { labelPlacement, writeDxf } from "./dxf/writer.js";
import { labelPartNumber, packageLayout, sheetOutlineSetting } from "./layout/package-layout.js";
import { sheetLayoutsOn, sheetPackageLayout, sheetsUsed } from "./layout/sheet-layout.js";
import {
  cuttingListFileName,
  labelsFileName,
  packageCustomer,
  packageJobName,
  reportFileName,
} from "./names.js";
import { cuttingListCsv } from "./cutting-list.js";
import { materialLabelText, stockBreakdown } from "./stock/stock-report.js";
import { buildRecord } from "./package-state.js";
import { fractionsOn } from "./number-reading.js";
import { sameLabelCells } from "./row-record.js";
import { bandingText } from "./units.js";
import { pieceSizeText, textOf, truthy } from "./values.js";

export const NO_PIECES_NOTICE = "Add valid parts before building CNC files.";

// The most pieces one package holds. Measured with bench/package-size.bench.mjs: 50,000
// pieces take about 3 s to build and make about 35 million characters of text, which the job
// document, the job file and the durable copy then carry; twice as many take twice as long.
export const PIECE_LIMIT = 50000;
const EQUALS_LINE = "=".repeat(23);
const HYPHEN_LINE = "-".repeat(23);

// The size as the label sheet writes it: width first unless the setting asks for length first.
export function labelSizeText(piece, labelFormat) {
  return labelFormat === "length x width"
    ? `${pieceSizeText(piece, "length")} x ${pieceSizeText(piece, "width")}`
    : `${pieceSizeText(piece, "width")} x ${pieceSizeText(piece, "length")}`;
}

// `sheetLabels` and `partNumbers`, when the pieces lie on sheets: per piece the line that
// names its sheet and the part number that leads its label.
// Per piece the place of its sheet among the package's files (null off sheets), so labels can
// be sorted by sheet.
export function sheetPlaces(files, sheetLabels) {
  if (!sheetLabels) return null;
  const place = new Map();
  files.forEach((file, index) => {
    if (file.sheet?.label !== undefined && !place.has(file.sheet.label)) {
      place.set(file.sheet.label, index);
    }
  });
  return sheetLabels.map((label) => place.get(label) ?? null);
}

// The order in which labels print: per piece index, cut-list order unless the settings sort
// them by sheet or by cabinet.
export function labelIndexes(settings, pieces, places = null) {
  const keyOf = (i) => ({ cabinet: pieces[i].cabinet ?? "", sheet: places?.[i] ?? null });
  return labelSequence(pieces.length, keyOf, labelOrder(settings));
}

export function buildLabels(state, pieces, sheetLabels = null, partNumbers = null, places = null) {
  const job = state.job ?? {};
  const settings = state.settings ?? {};
  const lines = [
    "Kerfwise Part Labels",
    `Customer: ${textOf(job.customer)}`,
    `Job: ${textOf(job.name)}`,
    `Date: ${textOf(job.date)}`,
    EQUALS_LINE,
    "",
  ];
  const withNotes = truthy(settings.includeNotesOnLabels);
  // One label per piece: its lines that are not empty, then the divider. The pieces of one
  // row follow each other and share their label's text.
  let previous = null;
  let previousSheet = null;
  let previousNumber = "";
  let label = "";
  for (const index of labelIndexes(settings, pieces, places)) {
    const piece = pieces[index];
    const sheet = sheetLabels?.[index] ?? null;
    const number = partNumbers?.[index] ?? "";
    if (
      previous === null ||
      !sameLabelCells(previous, piece) ||
      sheet !== previousSheet ||
      number !== previousNumber
    ) {
      previous = piece;
      previousSheet = sheet;
      previousNumber = number;
      const part = piece.part === "" ? "Part" : piece.part;
      const block = [
        number === "" ? part : `${number} ${part}`,
        labelSizeText(piece, settings.labelFormat),
      ];
      if (piece.cabinet !== undefined) block.splice(1, 0, piece.cabinet);
      if (piece.material !== "") block.push(materialLabelText(state, piece.material));
      const edges = edgeText(piece);
      if (edges !== "") block.push(edges);
      if (withNotes && piece.notes !== "") block.push(piece.notes);
      if (sheet !== null) block.push(sheet);
      block.push(HYPHEN_LINE);
      label = block.join("\n");
    }
    lines.push(label);
  }
  return lines.join("\n");
}

export function buildReport(state, groups) {
  const job = state.job ?? {};
  const pieces = groups.flatMap((group) => group.pieces);
  const banding = edgeBandingTotals(pieces);
  const lines = [
    "Kerfwise Job Summary",
    EQUALS_LINE,
    `Customer: ${textOf(job.customer)}`,
    `Job: ${textOf(job.name)}`,
    `Date: ${textOf(job.date)}`,
    `Created By: ${textOf(job.user)}`,
    "",
    `Total Pieces: ${pieces.length}`,
    `Total Edge Banding: ${bandingText(banding.inches, 2, state.settings)}`,
    `Total Edge Passes: ${banding.passes}`,
  ];
  // Sheets laid out for the panel saw: the saw's work, trims included, for the job and each
  // material.
  const sawn = groups.map((group) => sawFigures(group.sheets));
  const jobCuts = sawn.reduce(
    (sum, one) => (one ? addFigures(sum ?? { count: 0, length: 0 }, one) : sum),
    null,
  );
  if (jobCuts) {
    lines.push(
      `Total Cuts: ${jobCuts.count}`,
      `Total Cut Length: ${bandingText(jobCuts.length, 2, state.settings)} (trims included)`,
    );
  }
  lines.push("", "Material Summary");
  groups.forEach((group, index) => {
    const count = group.pieces.length;
    if (group.sheets) {
      // Laid out on sheets: the sheets to pull and how much of them the pieces use.
      const used = sheetsUsed(group.sheets);
      lines.push(
        `${group.name}: ${count} pieces, ${used.count} sheet(s) laid out, ${used.percent}% used`,
      );
      lines.push(...stockBreakdown(state, group.sheets));
      const cuts = sawn[index];
      if (cuts) {
        lines.push(`  ${cuts.count} cuts, ${bandingText(cuts.length, 2, state.settings)} of cuts`);
      }
      return;
    }
    const sheets = sheetEstimate(state, group.pieces).sheets;
    lines.push(`${group.name}: ${count} pieces, estimated ${sheets} sheet(s)`);
  });
  if (cabinetsOn(state.settings)) {
    const sizeOf = (piece) => labelSizeText(piece, state.settings.labelFormat);
    lines.push(...cabinetReportLines(pieces, sizeOf));
  }
  lines.push(...costReportLines(jobCosts(state, groups)));
  return lines.join("\n") + "\n";
}

function addFigures(a, b) {
  return { count: a.count + b.count, length: a.length + b.length };
}

// The cuts of a group's sheets and their length, or null when none is cut on the panel saw.
function sawFigures(sheets) {
  const cut = (sheets ?? []).filter((sheet) => sheet.cutFigures);
  if (cut.length === 0) return null;
  return cut.map((sheet) => sheet.cutFigures).reduce(addFigures);
}

function withThousands(number) {
  return String(number).replace(/\B(?=(\d{3})+(?!\d))/g, ",");
}

// Why the cut list makes no package (no pieces, or more than the limit), or "" when it can
// be built. Counted from the rows, so a quantity of a billion is refused at once.
export function packageRefusal(state) {
  return refusalOfRuns(state, pieceRuns(state));
}

function refusalOfRuns(state, runs) {
  let count = 0;
  let largest = null;
  for (const run of runs) {
    count += run.quantity;
    if (!largest || run.quantity > largest.quantity) largest = run;
  }
  if (count === 0) return NO_PIECES_NOTICE;
  if (count <= PIECE_LIMIT) return "";
  const rowNumber = state.rows.indexOf(largest.row) + 1;
  const part = largest.piece.part === "" ? "Part" : largest.piece.part;
  return (
    `This cut list makes ${withThousands(count)} pieces; a package holds at most ` +
    `${withThousands(PIECE_LIMIT)}. Row ${rowNumber} (${part}) has the largest quantity: ` +
    `${withThousands(largest.quantity)}.`
  );
}

// The sheet layouts a package is laid out with: the given answers (null: in rows), else those
// kept with the stored package. Null, for rows, while sheet layouts are off or the stored
// package was laid out in rows (built where the desktop program was not at hand).
function sheetAnswers(state, given) {
  if (!sheetLayoutsOn(state.settings)) return null;
  if (given !== undefined) return given;
  const kept = state.generated?.sheetLayouts;
  return Array.isArray(kept) ? kept : null;
}

// The package laid out in rows or on sheets; null when the answers do not lay out the pieces
// the cut list makes now.
function layOut(state, runs, answers) {
  if (answers === null) {
    return { ...packageLayout(state, runs), sheetLabels: null, partNumbers: null, groups: null };
  }
  return sheetPackageLayout(state, runs, answers);
}

// The package and, for each DXF, how many pieces it must draw; null when the cut list makes no
// package (see packageRefusal) or the sheet layouts are not those of this cut list.
function assemblePackage(state, given) {
  const runs = pieceRuns(state);
  if (refusalOfRuns(state, runs) !== "") return null;
  const answers = sheetAnswers(state, given);
  const laid = layOut(state, runs, answers);
  if (laid === null) return null;
  const { pieces, layout, files } = laid;
  // "DXF for CAM" chooses the form; off, every byte stays as the default writer makes it.
  const write = truthy(state.settings?.dxfForCam) ? writeCamDxf : writeDxf;
  const dxf = {};
  const pieceCounts = new Map();
  for (const file of files) {
    dxf[file.fileName] = write(file.placed, layout, file.sheet ?? null);
    pieceCounts.set(file.fileName, file.placed.length);
  }
  const generated = {
    dxf,
    labels: buildLabels(
      state,
      pieces,
      laid.sheetLabels,
      laid.partNumbers,
      sheetPlaces(files, laid.sheetLabels),
    ),
    report: buildReport(state, laid.groups ?? files),
  };
  // Only sheets laid out for the panel saw carry cuts to list.
  const cuttingList = cuttingListCsv(laid, state.settings);
  if (cuttingList !== "") generated.cuttingList = cuttingList;
  if (answers !== null) generated.sheetLayouts = answers;
  return { generated, pieceCounts };
}

// The layout of the package stored with the document, in rows or on its kept sheets; null
// when the cut list makes no package or the kept sheets are not this cut list's.
function storedLayout(state) {
  const runs = pieceRuns(state);
  if (refusalOfRuns(state, runs) !== "") return null;
  return layOut(state, runs, sheetAnswers(state));
}

// The package's layout for its pictures: the files with their placed pieces, and where each
// placed piece's label lines go in the chosen DXF form (`labelsOf(placed, number)`, the part
// number the DXF shows unless another is given) and the layout's settings; null when the cut
// list makes no package.
export function storedPackageLayout(state) {
  const laid = storedLayout(state);
  if (laid === null) return null;
  const { layout, files } = laid;
  const place = truthy(state.settings?.dxfForCam) ? camLabel : labelPlacement;
  // A cutting diagram names its pieces even when the DXFs carry no text.
  const labelsOf = (placed, number = labelPartNumber(placed)) => {
    const { piece, x, y, onSheet } = placed;
    if (!layout.includeText && !onSheet) return [];
    return place(piece, x, y, piece.width, piece.length, layout, number);
  };
  return { files, labelsOf, layout, fractions: fractionsOn(state.settings) };
}

// What the stored package's job costs (see costs.js), or null when no price is set or the cut
// list makes no package.
export function packageCosts(state) {
  const laid = storedLayout(state);
  if (laid === null) return null;
  return jobCosts(state, laid.groups ?? laid.files);
}

// Per piece in cut-list order the line that names its sheet ("MDF · Sheet 2 of 3"), while the
// stored package lays the cut list out on sheets; null otherwise.
export function pieceSheetLabels(state) {
  return pieceSheets(state)?.labels ?? null;
}

// The same lines with, per piece, the place of its sheet among the files; null off sheets.
export function pieceSheets(state) {
  // In rows there is nothing to name, and laying the rows out to learn so would be wasted.
  if (sheetAnswers(state) === null) return null;
  const laid = storedLayout(state);
  if (!laid?.sheetLabels) return null;
  return { labels: laid.sheetLabels, places: sheetPlaces(laid.files, laid.sheetLabels) };
}

// How many pieces of a stored package's layout (storedPackageLayout) get no label although
// they have a size: even the part name does not fit them. Only the CAM form leaves such
// labels out.
export function piecesTooSmallForLabel(stored) {
  let count = 0;
  for (const file of stored?.files ?? []) {
    for (const placed of file.placed) {
      const { width, length } = placed.piece;
      if (width > 0 && length > 0 && stored.labelsOf(placed).length === 0) count += 1;
    }
  }
  return count;
}

// Which form a package's DXFs are in: "cam" (the form that declares inches), "plain", or ""
// when it holds none.
export function packageDxfForm(generated) {
  const texts = Object.values(generated?.dxf ?? {});
  if (texts.length === 0) return "";
  return texts[0].startsWith("0\nSECTION\n2\nHEADER\n") ? "cam" : "plain";
}

// { fileName: [row index in the cut list, one per piece in the order the DXF draws them] },
// so a click on a piece in a picture can show its row; empty when the cut list makes no
// package.
export function dxfPieceRows(state) {
  const laid = storedLayout(state);
  if (laid === null) return {};
  const { files } = laid;
  return Object.fromEntries(files.map((file) => [file.fileName, file.placed.map((p) => p.row)]));
}

// The package for the current cut list, without storing it; null when the cut list makes no
// package (see packageRefusal).
export function buildPackage(state, answers) {
  return assemblePackage(state, answers)?.generated ?? null;
}

// The package as it may be offered: refused when the cut list makes none, and every DXF read
// back first, so a file that would not load never reaches the shop.
// `answers`: the sheet layouts to lay the pieces out with (null: in rows); those kept with the
// stored package when not given.
export function checkedPackage(state, answers) {
  const refusal = packageRefusal(state);
  if (refusal !== "") return { ok: false, notice: refusal };
  const assembled = assemblePackage(state, answers);
  if (assembled === null) return { ok: false, notice: SHEETS_UNMATCHED_NOTICE };
  const { generated, pieceCounts } = assembled;
  const cam = truthy(state.settings?.dxfForCam);
  // A sheet's file draws its outline only when the form's setting asks for it.
  const sheets = generated.sheetLayouts && sheetOutlineSetting(state.settings) ? 1 : 0;
  for (const [name, text] of Object.entries(generated.dxf)) {
    const problem = dxfReadBackProblem(text, pieceCounts.get(name), cam, sheets);
    if (problem !== "") {
      return {
        ok: false,
        notice: `Kerfwise built ${name} but could not read it back: ${problem}. No package was made.`,
      };
    }
  }
  return { ok: true, generated };
}

export const SHEETS_UNMATCHED_NOTICE =
  "The sheet layouts do not place the pieces of this cut list. No package was made.";

export const STALE_PACKAGE_NOTICE =
  "This package no longer matches the job. Regenerate to include the changes.";

// Whether the document holds a package with any file in it.
export function hasPackage(generated) {
  return Object.keys(generated?.dxf ?? {}).length > 0 || Boolean(generated?.labels);
}

// What the package is built from, as one text: two documents with the same basis build the
// same package. Used to avoid rebuilding to check a package that was just built.
export function packageBasis(state) {
  return JSON.stringify([state.job, state.rows, state.settings]);
}

function samePackage(a, b) {
  const dxfA = Object.entries(a?.dxf ?? {});
  const dxfB = Object.entries(b?.dxf ?? {});
  return (
    dxfA.length === dxfB.length &&
    dxfA.every(([name, text], index) => dxfB[index][0] === name && dxfB[index][1] === text) &&
    a.labels === b.labels &&
    a.report === b.report &&
    a.cuttingList === b.cuttingList
  );
}

// Whether the stored package is exactly what the cut list, job header and settings build now.
// `canLayOut`: sheet layouts can be made here (in the desktop program), so a package laid out
// in rows is not what a job with sheet layouts on builds.
export function packageMatches(state, generated = state.generated, { canLayOut = false } = {}) {
  if (canLayOut && sheetLayoutsOn(state.settings) && !Array.isArray(generated?.sheetLayouts)) {
    return false;
  }
  const answers = Array.isArray(generated?.sheetLayouts) ? generated.sheetLayouts : null;
  const rebuilt = buildPackage(state, answers);
  return rebuilt !== null && samePackage(rebuilt, generated);
}

// "Build CNC Files": stores the package in the document, with when it was built and from what,
// and records the recent job. The caller shows the package screen, the caption and the file
// list, and persists. `answers`: the sheet layouts (null: rows); `from`: the document as it
// was when they were asked for, so a package laid out while the cut list changed is the one
// of the cut list then. The record of the files in the output folder stays with the job.
export function generatePackage(state, clock = systemClock, answers = null, from = state) {
  const checked = checkedPackage(from, answers);
  if (!checked.ok) return checked;
  const generated = Object.assign(checked.generated, buildRecord(from, clock));
  const written = state.generated?.written;
  if (written !== undefined) generated.written = written;
  state.generated = generated;
  addRecentJob(state, clock);
  return {
    ok: true,
    notice: "Production package ready.",
    page: "package",
    caption: `${packageCustomer(from)} - ${packageJobName(from)} is ready.`,
    fileNames: [
      ...Object.keys(generated.dxf),
      labelsFileName(from),
      reportFileName(from),
      ...(generated.cuttingList ? [cuttingListFileName(from)] : []),
    ],
  };
}
