// The job's cutting list for the panel saw as a CSV: per distinct sheet of every guillotine
// layout (identical sheets once, with their numbers), a line per cut in cutting order with its
// stage, number, fence setting, how many alike and the pieces it frees, named as the cutting
// diagrams and the labels name them.
import { materialName } from "./names.js";
import { distinctSheets } from "./layout/sheet-layout.js";
import {
  alikeText,
  fenceText,
  sheetCutLines,
  sheetPieceNumber,
  yieldsText,
} from "./layout/sheet-cuts.js";
import { unitSystem } from "./units.js";

// A field as spreadsheets read it: quoted when it holds a separator, a quote or a line break.
function field(value) {
  const text = String(value);
  return /[",\r\n]/.test(text) ? `"${text.replaceAll('"', '""')}"` : text;
}

function csvLine(values) {
  return values.map(field).join(",");
}

// Whether the layout's sheets carry cuts for the saw (guillotine layouts do).
export function hasSawCuts(layout) {
  return (layout?.files ?? []).some((file) => file.sheet?.cuts);
}

// The CSV of the saw's cuts of `layout` (as sheetPackageLayout answers it), or "" when no
// sheet carries any; lines end in CR LF, as spreadsheets expect.
export function cuttingListCsv(layout, settings) {
  if (!hasSawCuts(layout)) return "";
  const unit = unitSystem(settings).key;
  const lines = [
    csvLine([
      "File",
      "Material",
      "Sheets",
      "Identical sheets",
      "Stage",
      "Cut",
      `Fence (${unit})`,
      "Alike",
      "Yields",
    ]),
  ];
  const files = layout.files.filter((file) => file.sheet?.cuts);
  for (const { file, numbers } of distinctSheets(files)) {
    const numberOf = (index) => sheetPieceNumber(file.placed[index], numbers);
    for (const line of sheetCutLines(file.sheet.cuts, numberOf)) {
      lines.push(
        csvLine([
          file.name,
          materialName(file.sheet.material),
          numbers.join(" "),
          numbers.length,
          line.stage,
          line.number,
          fenceText(line),
          alikeText(line),
          yieldsText(line),
        ]),
      );
    }
  }
  return `${lines.join("\r\n")}\r\n`;
}
