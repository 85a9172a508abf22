// What a package laid out for the panel saw should show, worked out from the answers it keeps:
// per distinct sheet its file name, how many identical sheets it stands for, each drawn cut's
// number (once for each time it is made), and its cutting list's lines as the screen and the printed page write them. And the
// lines as a page shows them, read from its table.
import { pieceRuns } from "../../src/engine/cut-list.js";
import {
  alikeText,
  sawCutLines,
  fenceText,
  sheetCutLines,
  sheetPieceNumber,
  stageText,
  yieldsText,
} from "../../src/engine/layout/sheet-cuts.js";
import { fractionsOn } from "../../src/engine/number-reading.js";
import { distinctSheets, sheetPackageLayout } from "../../src/engine/layout/sheet-layout.js";

export function expectedSawSheets(doc) {
  const layout = sheetPackageLayout(doc, pieceRuns(doc), doc.generated.sheetLayouts);
  return distinctSheets(layout.files).map(({ file, numbers }) => {
    const numberOf = (index) => sheetPieceNumber(file.placed[index], numbers);
    return {
      fileName: file.fileName,
      repeats: numbers.length,
      drawn: sawCutLines(file.sheet.cuts, file.sheet.spacing).map((line) => line.number),
      lines: sheetCutLines(file.sheet.cuts, numberOf).map((line) => [
        stageText(line),
        line.number,
        fenceText(line, fractionsOn(doc.settings)),
        alikeText(line),
        yieldsText(line),
      ]),
    };
  });
}

// The rows of a cutting list's tables (`list` a locator), each as its cells' texts.
export function shownCutLines(list) {
  return list
    .locator("tbody tr")
    .evaluateAll((rows) => rows.map((row) => [...row.children].map((cell) => cell.textContent)));
}
