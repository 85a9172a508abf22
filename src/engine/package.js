// The production package (one DXF per group, the label sheet, the shop report), its file
// names and output categories, and the decisions of the delivery chain.
import { systemClock } from "./job/clock.js";
import { addRecentJob } from "./job/recent-jobs.js";
import { edgeBandingTotals, edgeText, pieceRuns, sheetEstimate } from "./cut-list.js";
import { camLabel, writeCamDxf } from "./dxf/cam-writer.js";
import { dxfReadBackProblem } from "./dxf/read-back.js";
import { labelPlacement, writeDxf } from "./dxf/writer.js";
import { packageLayout } from "./layout/package-layout.js";
import { labelsFileName, packageCustomer, packageJobName, reportFileName } from "./names.js";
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

export function buildLabels(state, pieces) {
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
  let label = "";
  for (const piece of pieces) {
    if (previous === null || !sameLabelCells(previous, piece)) {
      previous = piece;
      const block = [
        piece.part === "" ? "Part" : piece.part,
        labelSizeText(piece, settings.labelFormat),
      ];
      if (piece.material !== "") block.push(piece.material);
      const edges = edgeText(piece);
      if (edges !== "") block.push(edges);
      if (withNotes && piece.notes !== "") block.push(piece.notes);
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
    "",
    "Material Summary",
  ];
  for (const group of groups) {
    const sheets = sheetEstimate(state, group.pieces).sheets;
    lines.push(`${group.name}: ${group.pieces.length} pieces, estimated ${sheets} sheet(s)`);
  }
  return lines.join("\n") + "\n";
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

// The package and, for each DXF, how many pieces it must draw; null when the cut list makes no
// package (see packageRefusal).
function assemblePackage(state) {
  const runs = pieceRuns(state);
  if (refusalOfRuns(state, runs) !== "") return null;
  const { pieces, layout, files } = packageLayout(state, runs);
  // "DXF for CAM" chooses the form; off, every byte stays as the default writer makes it.
  const write = truthy(state.settings?.dxfForCam) ? writeCamDxf : writeDxf;
  const dxf = {};
  const pieceCounts = new Map();
  for (const file of files) {
    dxf[file.fileName] = write(file.placed, layout);
    pieceCounts.set(file.fileName, file.placed.length);
  }
  const generated = { dxf, labels: buildLabels(state, pieces), report: buildReport(state, files) };
  return { generated, pieceCounts };
}

// The package's layout for its pictures: the files with their placed pieces, and where each
// placed piece's label lines go in the chosen DXF form; null when the cut list makes no
// package.
export function storedPackageLayout(state) {
  const runs = pieceRuns(state);
  if (refusalOfRuns(state, runs) !== "") return null;
  const { layout, files } = packageLayout(state, runs);
  const place = truthy(state.settings?.dxfForCam) ? camLabel : labelPlacement;
  const labelsOf = ({ piece, x, y }) =>
    layout.includeText ? place(piece, x, y, piece.width, piece.length, layout) : [];
  return { files, labelsOf };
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
  const runs = pieceRuns(state);
  if (refusalOfRuns(state, runs) !== "") return {};
  const { files } = packageLayout(state, runs);
  return Object.fromEntries(files.map((file) => [file.fileName, file.placed.map((p) => p.row)]));
}

// The package for the current cut list, without storing it; null when the cut list makes no
// package (see packageRefusal).
export function buildPackage(state) {
  return assemblePackage(state)?.generated ?? null;
}

// The package as it may be offered: refused when the cut list makes none, and every DXF read
// back first, so a file that would not load never reaches the shop.
export function checkedPackage(state) {
  const refusal = packageRefusal(state);
  if (refusal !== "") return { ok: false, notice: refusal };
  const { generated, pieceCounts } = assemblePackage(state);
  const cam = truthy(state.settings?.dxfForCam);
  for (const [name, text] of Object.entries(generated.dxf)) {
    const problem = dxfReadBackProblem(text, pieceCounts.get(name), cam);
    if (problem !== "") {
      return {
        ok: false,
        notice: `Kerfwise built ${name} but could not read it back: ${problem}. No package was made.`,
      };
    }
  }
  return { ok: true, generated };
}

export const STALE_PACKAGE_NOTICE =
  "The cut list changed since this package was built. Regenerate to include the changes.";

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
    a.report === b.report
  );
}

// Whether the stored package is exactly what the cut list, job header and settings build now.
export function packageMatches(state, generated = state.generated) {
  const rebuilt = buildPackage(state);
  return rebuilt !== null && samePackage(rebuilt, generated);
}

// "Build CNC Files": stores the package in the document and records the recent job. The
// caller shows the package screen, the caption and the file list, and persists.
export function generatePackage(state, clock = systemClock) {
  const checked = checkedPackage(state);
  if (!checked.ok) return checked;
  const generated = checked.generated;
  state.generated = generated;
  addRecentJob(state, clock);
  return {
    ok: true,
    notice: "Production package ready.",
    page: "package",
    caption: `${packageCustomer(state)} - ${packageJobName(state)} is ready.`,
    fileNames: [...Object.keys(generated.dxf), labelsFileName(state), reportFileName(state)],
  };
}
