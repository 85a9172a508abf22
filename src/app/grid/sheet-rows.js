// The grid's lines in the page. A table holds only the lines around the visible part of the
// cut list (all of them for a short list); margins above and below the table stand in for the
// rest, so the page's work per keystroke, redraw or scroll does not grow with the job. A line
// keeps its row while it stays in that window, so the focused cell is never re-used for
// another row under the user's hands; a redraw writes only controls whose text differs.
import { cellText } from "../../engine/row-record.js";
import { gridColumnLabels, gridColumns } from "../../engine/cabinets.js";
import { rowTypes } from "../../engine/cut-list.js";
import { materialChoices, materialNames } from "../../engine/material-choices.js";
import { markCell, rowMarks, rowStops } from "../cell-reading.js";
import { elementFrom, html, setMarkup } from "../markup.js";

const centredColumns = new Set(["qty", "width", "length", "front", "back", "left", "right"]);
export const columnWidths = Object.freeze({
  part: 156,
  material: 132,
  type: 92,
  qty: 54,
  width: 78,
  length: 78,
  front: 54,
  back: 54,
  left: 54,
  right: 54,
  notes: 220,
  cabinet: 132,
});
export const rowNumberWidth = 42;

function options(names) {
  return html`${names.map((name) => html`<option value="${name}">${name}</option>`)}`;
}

// One line's markup without its row: the row number and the controls are filled in per row.
function lineMarkup(names, columns) {
  const cells = columns.map((key) => {
    const style = centredColumns.has(key) ? "cell centered" : "cell";
    const sticky = key === columns[0] ? html` class="sticky-col"` : "";
    let control;
    if (key === "material") control = html`<select class="${style}">${options(names)}</select>`;
    else if (key === "type") control = html`<select class="${style}">${options(rowTypes)}</select>`;
    else {
      control = html`<input type="text" class="${style}" spellcheck="false" autocomplete="off">`;
    }
    return html`<td${sticky}>${control}</td>`;
  });
  return html`<tr><td class="row-number"></td>${cells}</tr>`;
}

function renderHead(head, table, columns, columnLabels) {
  if (head.childElementCount > 0) return;
  const widths = [rowNumberWidth, ...columns.map((key) => columnWidths[key])];
  const cols = widths.map((width) => html`<col style="width: ${width}px">`);
  table.prepend(elementFrom(html`<colgroup>${cols}</colgroup>`));
  const headings = columns.map((key, col) => {
    const classes = [
      centredColumns.has(key) ? "centered" : "",
      key === columns[0] ? "sticky-col" : "",
    ];
    const style = classes.filter(Boolean).join(" ");
    return html`<th${style ? html` class="${style}"` : ""}>${columnLabels[col]}</th>`;
  });
  setMarkup(head, html`<tr><th class="row-number">#</th>${headings}</tr>`);
}

// Lines kept above and below the visible ones, so a short scroll finds them drawn. Every drawn
// line is painted again at each keystroke, so a long list keeps few; a list up to this many
// lines longer than the visible part is drawn whole and never re-bound while scrolling.
const overscan = 10;
const drawnWholeUpTo = 40;
const stateClasses = ["selected", "active", "fill-preview", "handle-cell"];

// `settings()` gives the settings whose materials the material drop-downs offer;
// `onFocusLost()` runs when the focused line leaves the window.
export function createSheetRows({ wrap, table, head, body, settings, onFocusLost }) {
  // The lines in window order; line i shows row first + i.
  let lines = [];
  let first = 0;
  let rows = [];
  let names = [];
  let template = null;
  let templateMaterials = null;
  let rowHeight = 33;
  // The columns drawn, as the settings show them; the lines and header follow a change. The
  // document is there only once the first sync draws it.
  let columns = [];
  let materialCol = -1;
  let typeCol = -1;

  function refreshColumns() {
    const current = gridColumns(settings());
    if (current === columns) return;
    columns = current;
    materialCol = columns.indexOf("material");
    typeCol = columns.indexOf("type");
    for (const line of lines) line.tr.remove();
    lines = [];
    table.querySelector("colgroup")?.remove();
    head.replaceChildren();
    templateMaterials = null;
  }

  // The material list changed: every drop-down gets the new entries.
  function refreshMaterialLists() {
    names = materialNames(settings());
    const key = JSON.stringify(names);
    if (key === templateMaterials) return;
    templateMaterials = key;
    template = elementFrom(lineMarkup(names, columns));
    for (const line of lines) {
      setMarkup(line.controls[materialCol], options(names));
      line.material = null;
    }
  }

  function newLine() {
    const tr = template.cloneNode(true);
    const controls = [];
    for (let col = 0; col < columns.length; col += 1) {
      const control = tr.children[col + 1].firstChild;
      control.dataset.col = String(col);
      controls.push(control);
    }
    return { tr, controls, row: -1, material: null };
  }

  // The material drop-down shows a material outside the list (or an empty one) as an extra
  // first entry, so the row never appears to hold another material than it does.
  function showMaterial(line, text) {
    if (line.material === text) return;
    const select = line.controls[materialCol];
    const extra = select.firstChild?.dataset?.extra === "1" ? select.firstChild : null;
    const choices = materialChoices(settings(), text, { offerEmpty: true });
    if (choices.length === names.length) {
      extra?.remove();
    } else if (extra) {
      extra.value = text;
      extra.textContent = text;
    } else {
      const added = document.createElement("option");
      added.value = text;
      added.textContent = text;
      added.dataset.extra = "1";
      select.prepend(added);
    }
    select.value = text;
    line.material = text;
  }

  function markLine(line) {
    const row = rows[line.row];
    const marks = rowMarks(row, settings());
    const stops = rowStops(row);
    for (let col = 0; col < columns.length; col += 1) {
      const key = columns[col];
      markCell(line.controls[col], marks.get(key), stops?.get(key));
    }
    line.tr.classList.toggle("build-stop", stops !== null);
  }

  function writeLine(line) {
    const row = rows[line.row];
    for (let col = 0; col < columns.length; col += 1) {
      const text = cellText(row, columns[col]);
      if (col === materialCol) {
        showMaterial(line, text);
        continue;
      }
      const control = line.controls[col];
      const shown = col === typeCol && !rowTypes.includes(text) ? "" : text;
      if (control.value !== shown) control.value = shown;
    }
    markLine(line);
  }

  function bindLine(line, index) {
    line.row = index;
    line.tr.children[0].textContent = String(index + 1);
    line.tr.classList.toggle("even", index % 2 === 1);
    const number = String(index + 1);
    const labels = gridColumnLabels(settings());
    for (let col = 0; col < columns.length; col += 1) {
      const control = line.controls[col];
      control.dataset.row = String(index);
      control.setAttribute("aria-label", `${labels[col]} ${number}`);
      control.parentElement.classList.remove(...stateClasses);
    }
    writeLine(line);
  }

  function visibleWindow(count) {
    const visible = Math.ceil(wrap.clientHeight / rowHeight) + 1;
    if (count <= visible + drawnWholeUpTo) return { start: 0, size: count };
    const size = visible + 2 * overscan;
    const top = Math.floor(wrap.scrollTop / rowHeight) - overscan;
    return { start: Math.max(0, Math.min(top, count - size)), size };
  }

  // Puts the lines of the window start..start + size - 1 in place. Lines that stay keep their
  // row and their place in the page; the others are bound to the rows that came into view.
  function placeWindow(start, size) {
    const kept = new Map();
    const spare = [];
    for (const line of lines) {
      if (line.row >= start && line.row < start + size && line.row < rows.length) {
        kept.set(line.row, line);
      } else spare.push(line);
    }
    if (spare.some((line) => line.tr.contains(document.activeElement))) onFocusLost();
    const placed = [];
    let fresh = 0;
    for (let index = start; index < start + size; index += 1) {
      let line = kept.get(index);
      if (!line) {
        line = spare.pop() ?? newLine();
        bindLine(line, index);
        fresh += 1;
      }
      placed.push(line);
    }
    for (const line of spare) line.tr.remove();
    if (fresh > 0) {
      // Lines before the first kept line go above it, the rest after it in order; kept lines
      // are never moved, so a focused control stays focused.
      let anchor = null;
      for (let i = placed.length - 1; i >= 0; i -= 1) {
        const line = placed[i];
        if (kept.has(line.row)) {
          anchor = line.tr;
          continue;
        }
        if (line.tr.parentNode !== body || line.tr.nextSibling !== anchor) {
          body.insertBefore(line.tr, anchor);
        }
        anchor = line.tr;
      }
    }
    lines = placed;
    first = start;
    table.style.marginTop = `${start * rowHeight}px`;
    table.style.marginBottom = `${(rows.length - start - size) * rowHeight}px`;
    if (lines.length > 0 && lines[0].tr.offsetHeight > 0) rowHeight = lines[0].tr.offsetHeight;
    return fresh > 0;
  }

  function layout() {
    const { start, size } = visibleWindow(rows.length);
    return placeWindow(start, size);
  }

  return {
    // Rows first..last changed (inclusive); lines are added or removed for a changed count.
    // Answers whether lines were bound to other rows (their marks need painting again).
    sync(current, from = 0, to = current.length - 1) {
      refreshColumns();
      renderHead(head, table, columns, gridColumnLabels(settings()));
      rows = current;
      refreshMaterialLists();
      const rebound = layout();
      for (const line of lines) {
        if (line.row >= from && line.row <= to) writeLine(line);
      }
      return rebound;
    },
    // Every line shows its row again, material lists included.
    syncAll(current) {
      for (const line of lines) line.material = null;
      return this.sync(current);
    },
    // After a scroll: answers whether lines were bound to other rows.
    scrolled() {
      return layout();
    },
    // Scrolls the grid so the row is wholly in view below the header, and draws it.
    revealRow(index, headerHeight) {
      const top = headerHeight + index * rowHeight;
      if (top - wrap.scrollTop < headerHeight) wrap.scrollTop = top - headerHeight;
      else if (top + rowHeight - wrap.scrollTop > wrap.clientHeight) {
        wrap.scrollTop = top + rowHeight - wrap.clientHeight;
      }
      return layout();
    },
    // How many whole rows fit below the header: what Page Up and Page Down move by.
    pageRows(headerHeight) {
      return Math.max(1, Math.floor((wrap.clientHeight - headerHeight) / rowHeight));
    },
    control(row, col) {
      return lines[row - first]?.controls[col] ?? null;
    },
    // Marks the drawn cells of a row again after an edit of one of them.
    markRow(row) {
      const line = lines[row - first];
      if (line && line.row === row) markLine(line);
    },
    cell(row, col) {
      return lines[row - first]?.controls[col]?.parentElement ?? null;
    },
    // How many columns the lines show now.
    get columnCount() {
      return columns.length;
    },
    // The rows drawn now, in order.
    get drawnRows() {
      return { first, last: first + lines.length - 1 };
    },
  };
}

// The row and column a control or cell belongs to, or null outside the grid's cells.
export function cellOf(element) {
  const control = element?.closest?.("#sheet-body td")?.querySelector(".cell");
  if (!control || !control.dataset.row) return null;
  return { row: Number(control.dataset.row), col: Number(control.dataset.col), control };
}
