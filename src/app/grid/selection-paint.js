// Paints the selection, the active cell, the fill handle and the fill preview onto the grid's
// cells. Only the cells of the old and the new rectangle are touched.
import { rectContains } from "../../engine/grid/selection.js";

function eachCell(rect, visit) {
  if (!rect) return;
  for (let row = rect.firstRow; row <= rect.lastRow; row += 1) {
    for (let col = rect.firstCol; col <= rect.lastCol; col += 1) visit(row, col);
  }
}

export function createSelectionPaint(sheetRows) {
  const handle = document.createElement("div");
  handle.className = "fill-handle";
  handle.title = "Drag down to fill";
  let painted = null;
  let paintedActive = null;
  let preview = null;

  function toggle(rect, className, on) {
    eachCell(rect, (row, col) => sheetRows.cell(row, col)?.classList.toggle(className, on));
  }

  return {
    handle,
    paint(runtime) {
      const { selection, activeCell } = runtime;
      if (painted) {
        eachCell(painted, (row, col) => {
          if (!rectContains(selection, row, col)) {
            sheetRows.cell(row, col)?.classList.remove("selected");
          }
        });
      }
      toggle(selection, "selected", true);
      painted = { ...selection };
      if (paintedActive)
        sheetRows.cell(paintedActive.row, paintedActive.col)?.classList.remove("active");
      sheetRows.cell(activeCell.row, activeCell.col)?.classList.add("active");
      paintedActive = { ...activeCell };
      const corner = sheetRows.cell(selection.lastRow, selection.lastCol);
      if (handle.parentElement !== corner) handle.parentElement?.classList.remove("handle-cell");
      if (corner) {
        corner.classList.add("handle-cell");
        corner.append(handle);
      } else handle.remove();
    },
    // Forgets what was painted (the cells were rebuilt or removed).
    forget() {
      painted = null;
      paintedActive = null;
      preview = null;
    },
    paintFillPreview(rect) {
      toggle(preview, "fill-preview", false);
      preview = rect ? { ...rect } : null;
      toggle(preview, "fill-preview", true);
    },
  };
}

// Scrolls the grid so the cell is wholly in view: below the sticky header, right of the
// sticky columns and inside the window.
export function scrollCellIntoView(wrap, td, stickyWidth, headerHeight) {
  const box = wrap.getBoundingClientRect();
  const cell = td.getBoundingClientRect();
  const top = cell.top - box.top - wrap.clientTop;
  const bottom = top + cell.height;
  if (top < headerHeight) wrap.scrollTop -= headerHeight - top;
  else if (bottom > wrap.clientHeight) wrap.scrollTop += bottom - wrap.clientHeight;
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
