// Times the picture of a cut-list DXF (reading its text into shapes and building the SVG
// markup) for growing piece counts, and the label sheets with their QR codes. Prints
// milliseconds and sizes; asserts nothing.
//   node bench/dxf-picture.bench.mjs
import { performance } from "node:perf_hooks";
import { buildDxf } from "../src/engine/dxf/writer.js";
import { labelStock } from "../src/engine/labels/label-stock.js";
import { dxfPicture } from "../src/app/dxf-picture.js";
import { labelSheetsMarkup } from "../src/app/labels/label-sheets.js";

function pieces(count) {
  return Array.from({ length: count }, (_, i) => ({
    part: `Part ${i}`,
    width: 10 + (i % 7),
    length: 20 + (i % 5),
    notes: "Paint grade",
    front: "x",
  }));
}

for (const count of [1000, 4000, 10000]) {
  const text = buildDxf(pieces(count), { includeDxfText: true });
  const start = performance.now();
  const svg = String(dxfPicture(text).svg);
  const ms = performance.now() - start;
  console.log(
    `dxfPicture: ${count} pieces, ${(text.length / 1e6).toFixed(1)} MB DXF -> ` +
      `${(svg.length / 1e6).toFixed(1)} MB SVG in ${ms.toFixed(0)} ms`,
  );
}

for (const count of [30, 300, 3000]) {
  const labels = Array.from({ length: count }, (_, i) => ({
    number: i + 1,
    job: "Sample Cabinet Shop - Smith Kitchen",
    part: `Part ${i}`,
    size: "14.75 x 30",
    banding: "EB: All 4",
    notes: "Label face side",
    copy: "",
    code: `Smith Kitchen/Part ${i}/${i + 1}`,
  }));
  const start = performance.now();
  const markup = String(labelSheetsMarkup(labels, labelStock("avery5160")));
  const ms = performance.now() - start;
  console.log(
    `labelSheetsMarkup: ${count} labels -> ${(markup.length / 1e6).toFixed(2)} MB in ${ms.toFixed(0)} ms`,
  );
}
