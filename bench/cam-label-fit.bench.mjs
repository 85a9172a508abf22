// Counts, for a 2,000-piece job, the label lines that run wider than their piece less the
// label inset when drawn in a standard stroke font (LibreCAD's), and the pieces left without a
// label, in each DXF form. Measures the written files, not the writer's own sums. Prints the
// figures; asserts nothing.
//   node bench/cam-label-fit.bench.mjs [source root to build with, default this tree]
import { pathToFileURL } from "node:url";
import { resolve } from "node:path";
import { labelInset, strokeTextWidth } from "../src/engine/dxf/label-metrics.js";
import { generatedCutList } from "./generated-cut-list.mjs";

const root = resolve(process.argv[2] ?? new URL("..", import.meta.url).pathname);
const load = (path) => import(pathToFileURL(resolve(root, path)).href);
const { freshDocument } = await load("src/engine/job/defaults.js");
const { checkedPackage } = await load("src/engine/package.js");

// 800 rows with quantities 1 to 4 make 2,000 pieces.
const ROWS = 800;

// What a stroke-font reader draws for a TEXT value: the three symbol codes become symbols.
function drawnText(value) {
  return value
    .replace(/%%[cC]/g, "Ø")
    .replace(/%%[dD]/g, "°")
    .replace(/%%[pP]/g, "±");
}

// The pieces' boxes (a closed POLYLINE, or four LINEs) and the TEXTs drawn after each.
function piecesOf(text) {
  const lines = text.split("\n");
  const entities = [];
  for (let i = 0; i + 1 < lines.length; i += 2) {
    if (lines[i] === "0") entities.push({ type: lines[i + 1], values: new Map() });
    else entities.at(-1)?.values.set(lines[i], lines[i + 1]);
  }
  const pieces = [];
  let lineCount = 0;
  const grow = (box, x, y) => {
    box.left = Math.min(box.left, x);
    box.right = Math.max(box.right, x);
    box.bottom = Math.min(box.bottom, y);
    box.top = Math.max(box.top, y);
  };
  const newPiece = () => {
    const box = { left: Infinity, right: -Infinity, bottom: Infinity, top: -Infinity };
    pieces.push({ box, texts: [] });
    return box;
  };
  for (const { type, values } of entities) {
    const x = Number(values.get("10"));
    const y = Number(values.get("20"));
    if (type === "POLYLINE") newPiece();
    else if (type === "VERTEX") grow(pieces.at(-1).box, x, y);
    else if (type === "LINE") {
      const box = lineCount % 4 === 0 ? newPiece() : pieces.at(-1).box;
      grow(box, x, y);
      grow(box, Number(values.get("11")), Number(values.get("21")));
      lineCount += 1;
    } else if (type === "TEXT") {
      pieces.at(-1).texts.push({ x, height: Number(values.get("40")), value: values.get("1") });
    }
  }
  return pieces;
}

function measure(cam) {
  const doc = freshDocument();
  doc.rows = generatedCutList(ROWS);
  doc.settings.dxfForCam = cam;
  doc.settings.includeDxfText = true;
  const checked = checkedPackage(doc);
  if (!checked.ok) throw new Error(checked.notice);
  const files = Object.values(checked.generated.dxf);
  let pieceCount = 0;
  let overflowing = 0;
  let unlabelled = 0;
  const examples = [];
  for (const text of files) {
    for (const { box, texts } of piecesOf(text)) {
      pieceCount += 1;
      if (texts.length === 0) unlabelled += 1;
      const w = box.top - box.bottom;
      const l = box.right - box.left;
      const limit = box.right - labelInset(w, l);
      for (const { x, height, value } of texts) {
        const end = x + strokeTextWidth(drawnText(value)) * height;
        if (end > limit + 1e-9) {
          overflowing += 1;
          if (examples.length < 3) examples.push(`"${value}" in ${w} x ${l}`);
        }
      }
    }
  }
  const form = cam ? "DXF for CAM" : "cut-list form";
  console.log(
    `${form.padEnd(14)} ${pieceCount} pieces in ${files.length} files: ${overflowing} label ` +
      `lines overflow, ${unlabelled} pieces without a label` +
      (examples.length ? ` (e.g. ${examples.join(", ")})` : ""),
  );
}

console.log(`built with ${root}; widths in LibreCAD's standard.lff`);
measure(true);
measure(false);
