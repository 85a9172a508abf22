// What each printed part label says: one label per piece of the cut list, in cut-list order.
import { edgeText, pieceRuns } from "../cut-list.js";
import { packageCustomer, packageJobName } from "../names.js";
import { partNumber } from "../layout/package-layout.js";
import { firstPartNumber } from "../cabinets.js";
import { labelIndexes, labelSizeText, pieceSheets } from "../package.js";
import { materialLabelText } from "../stock/stock-report.js";
import { truthy } from "../values.js";

// The text a label's QR code carries: job, part and the piece's number on the sheet, so a
// scanned label names one piece of one job.
export function labelCode(jobName, part, number) {
  return `${jobName}/${part}/${number}`;
}

// [{ number, partNumber, job, part, cabinet, size, banding, notes, copy, sheet, code }]: `copy` is
// "n of N" for a row that makes more than one piece and "" otherwise; `sheet` names the
// material and sheet the piece comes off while the package is laid out on sheets ("" otherwise);
// `number` counts from 1 across the job; `partNumber` is the row and copy ("12-2") that the
// cutting diagrams show; `cabinet` is there only for a piece of a cabinet. The labels come in
// the order the settings print them (cut-list order unless sorted by sheet or cabinet).
export function partLabels(state) {
  const laid = pieceSheets(state);
  const sheets = laid?.labels ?? null;
  const numberFrom = firstPartNumber(state.settings);
  const settings = state.settings ?? {};
  const jobName = packageJobName(state);
  const job = `${packageCustomer(state)} - ${jobName}`;
  const rowIndex = new Map((state.rows ?? []).map((row, index) => [row, index]));
  const labels = [];
  for (const { row, piece, quantity } of pieceRuns(state)) {
    const part = piece.part === "" ? "Part" : piece.part;
    const size = labelSizeText(piece, settings.labelFormat);
    const banding = edgeText(piece);
    const notes = truthy(settings.includeNotesOnLabels) ? piece.notes : "";
    for (let copy = 1; copy <= quantity; copy += 1) {
      const number = labels.length + 1;
      labels.push({
        number,
        partNumber: partNumber({
          row: rowIndex.get(row),
          copy: copy - 1,
          copies: quantity,
          numberFrom,
        }),
        job,
        part,
        ...(piece.cabinet === undefined ? {} : { cabinet: piece.cabinet }),
        material: materialLabelText(state, piece.material),
        size,
        banding,
        notes,
        copy: quantity > 1 ? `${copy} of ${quantity}` : "",
        sheet: sheets?.[number - 1] ?? "",
        code: labelCode(jobName, part, number),
      });
    }
  }
  const pieces = labels.map((label) => ({ cabinet: label.cabinet }));
  return labelIndexes(settings, pieces, laid?.places).map((index) => labels[index]);
}
