// Which cut-list row each piece of each package DXF comes from, in the order the DXF draws
// them, so a click on a piece in a picture can show its row.
import { pieceRuns } from "./cut-list.js";
import { dxfFileName, packageGroups, packageRefusal, uniqueFileName } from "./package.js";

// { fileName: [row index in state.rows, one per piece] }, named as the package names its DXFs;
// empty when the cut list makes no package.
export function dxfPieceRows(state) {
  if (packageRefusal(state) !== "") return {};
  const rowIndex = new Map((state.rows ?? []).map((row, index) => [row, index]));
  const pieces = [];
  for (const { row, piece, quantity } of pieceRuns(state)) {
    const index = rowIndex.get(row);
    for (let i = 0; i < quantity; i += 1) pieces.push({ material: piece.material, row: index });
  }
  const byFile = {};
  for (const group of packageGroups(state, pieces)) {
    const name = uniqueFileName(dxfFileName(state, group.name), Object.keys(byFile));
    byFile[name] = group.pieces.map((piece) => piece.row);
  }
  return byFile;
}
