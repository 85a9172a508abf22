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
  stageText,
  yieldsText,
} from "./layout/sheet-cuts.js";
import { fractionsOn } from "./number-reading.js";
import { csvText } from "./sheets/csv.js";
import { unitSystem } from "./units.js";

// The list's own marks in plain characters, which every spreadsheet reads whatever the
// encoding it assumes ("1a-1d", "x 4").
function plain(text) {
  return text.replaceAll("\u2013", "-").replaceAll("\u00d7", "x");
}

// Whether the layout's sheets carry cuts for the saw (guillotine layouts do).
export function hasSawCuts(layout) {
  return (layout?.files ?? []).some((file) => file.sheet?.cuts);
}

// The CSV of the saw's cuts of `layout` (as sheetPackageLayout answers it), or "" when no
// sheet carries any; each line names the sheet's DXF file. UTF-8 with a byte-order mark and
// CR LF line ends, as the parts list is written.
export function cuttingListCsv(layout, settings) {
  if (!hasSawCuts(layout)) return "";
  const unit = unitSystem(settings).key;
  const fractions = fractionsOn(settings);
  const table = [
    [
      "File",
      "Material",
      "Sheets",
      "Identical sheets",
      "Stage",
      "Cut",
      `Fence (${unit})`,
      "Alike",
      "Yields",
    ],
  ];
  const files = layout.files.filter((file) => file.sheet?.cuts);
  for (const { file, numbers } of distinctSheets(files)) {
    const numberOf = (index) => sheetPieceNumber(file.placed[index], numbers);
    for (const line of sheetCutLines(file.sheet.cuts, numberOf)) {
      table.push([
        file.fileName ?? file.name,
        materialName(file.sheet.material),
        numbers.join(" "),
        String(numbers.length),
        stageText(line),
        plain(line.number),
        fenceText(line, fractions),
        plain(alikeText(line)),
        yieldsText(line),
      ]);
    }
  }
  return csvText(table);
}
