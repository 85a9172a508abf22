// Paints the selection, the active cell, the fill handle and the fill preview onto the drawn
// cells of the grid (only the lines in view exist, so this never grows with the job).
import { rectContains } from "../../engine/grid/selection.js";

export function createSelectionPaint(sheetRows) {
  const handle = document.createElement("div");
  handle.className = "fill-handle";
  handle.title = "Drag down to fill";
  let preview = null;

  function eachDrawnCell(visit) {
    const { first, last } = sheetRows.drawnRows;
    for (let row = first; row <= last; row += 1) {
      for (let col = 0; col < sheetRows.columnCount; col += 1) {
        const cell = sheetRows.cell(row, col);
        if (cell) visit(cell, row, col);
      }
    }
  }

  return {
    handle,
    paint(runtime) {
      const { selection, activeCell } = runtime;
      const corner = { row: selection.lastRow, col: selection.lastCol };
      eachDrawnCell((cell, row, col) => {
        const selected = rectContains(selection, row, col);
        if (cell.classList.contains("selected") !== selected) {
          cell.classList.toggle("selected", selected);
        }
        const active = row === activeCell.row && col === activeCell.col;
        if (cell.classList.contains("active") !== active) cell.classList.toggle("active", active);
        const inPreview = preview !== null && rectContains(preview, row, col);
        if (cell.classList.contains("fill-preview") !== inPreview) {
          cell.classList.toggle("fill-preview", inPreview);
        }
        const isCorner = row === corner.row && col === corner.col;
        if (cell.classList.contains("handle-cell") !== isCorner) {
          cell.classList.toggle("handle-cell", isCorner);
        }
      });
      const cornerCell = sheetRows.cell(corner.row, corner.col);
      if (!cornerCell) handle.remove();
      else if (handle.parentElement !== cornerCell) cornerCell.append(handle);
    },
    // The cells from the row after the source down to the target, in the source's columns.
    setFillPreview(rect) {
      preview = rect ? { ...rect } : null;
    },
  };
}

// Scrolls the grid sideways so the cell is wholly in view right of the sticky columns, and
// the page so the cell is inside the window. (The grid's rows scroll by `revealRow`.)
export function scrollCellIntoView(wrap, td, stickyWidth) {
  const box = wrap.getBoundingClientRect();
  const cell = td.getBoundingClientRect();
  if (!td.classList.contains("sticky-col")) {
    const left = cell.left - box.left - wrap.clientLeft;
    const right = left + cell.width;
    if (left < stickyWidth) wrap.scrollLeft -= stickyWidth - left;
    else if (right > wrap.clientWidth) wrap.scrollLeft += right - wrap.clientWidth;
  }
  const moved = td.getBoundingClientRect();
  if (moved.top < 0 || moved.bottom > window.innerHeight) {
    td.scrollIntoView({ block: "nearest", inline: "nearest" });
  }
}
