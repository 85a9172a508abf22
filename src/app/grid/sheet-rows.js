// The grid's lines in the page. Each line is built once (cloned from a template line) and then
// kept: a redraw writes only the controls whose text differs from their row, so typing, a
// preset, "+ Rows" or a paste touch only the lines they changed, whatever the job's size.
// Line i always shows row i; inserting or removing rows rewrites the lines below.
import { columns, columnLabels } from "../../engine/row-record.js";
import { rowTypes } from "../../engine/cut-list.js";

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
});
export const rowNumberWidth = 42;
const materialCol = columns.indexOf("material");
const typeCol = columns.indexOf("type");

function cellText(row, key) {
  const value = row?.[key];
  return value === undefined || value === null ? "" : String(value);
}

function option(value) {
  const element = document.createElement("option");
  element.value = value;
  element.textContent = value;
  return element;
}

function cellControl(key) {
  let control;
  if (key === "material" || key === "type") {
    control = document.createElement("select");
    if (key === "type") control.append(...rowTypes.map((type) => option(type)));
  } else {
    control = document.createElement("input");
    control.type = "text";
    control.spellcheck = false;
    control.autocomplete = "off";
  }
  control.className = centredColumns.has(key) ? "cell centered" : "cell";
  return control;
}

function renderHead(head, table) {
  if (head.childElementCount > 0) return;
  const colgroup = document.createElement("colgroup");
  const widths = [rowNumberWidth, ...columns.map((key) => columnWidths[key])];
  colgroup.append(
    ...widths.map((width) => {
      const col = document.createElement("col");
      col.style.width = `${width}px`;
      return col;
    }),
  );
  table.prepend(colgroup);
  const tr = document.createElement("tr");
  const number = document.createElement("th");
  number.className = "row-number";
  number.textContent = "#";
  tr.append(number);
  columns.forEach((key, col) => {
    const th = document.createElement("th");
    th.textContent = columnLabels[col];
    const classes = [];
    if (centredColumns.has(key)) classes.push("centered");
    if (key === "part") classes.push("sticky-col");
    th.className = classes.join(" ");
    tr.append(th);
  });
  head.append(tr);
}

// `materialNames()` gives the names of the material drop-down in list order.
export function createSheetRows({ table, head, body, materialNames }) {
  const lines = [];
  let template = null;
  let templateMaterials = null;

  function buildTemplate(names) {
    const tr = document.createElement("tr");
    const number = document.createElement("td");
    number.className = "row-number";
    tr.append(number);
    columns.forEach((key) => {
      const td = document.createElement("td");
      if (key === "part") td.className = "sticky-col";
      const control = cellControl(key);
      if (key === "material") control.append(...names.map((name) => option(name)));
      td.append(control);
      tr.append(td);
    });
    return tr;
  }

  // The material list changed: every drop-down gets the new entries.
  function refreshMaterialLists(names) {
    const key = JSON.stringify(names);
    if (key === templateMaterials) return false;
    templateMaterials = key;
    template = buildTemplate(names);
    for (const line of lines) {
      const select = line.controls[materialCol];
      select.replaceChildren(...names.map((name) => option(name)));
      line.material = null;
    }
    return true;
  }

  function newLine(index) {
    const tr = template.cloneNode(true);
    const controls = [];
    const cells = tr.children;
    cells[0].textContent = String(index + 1);
    for (let col = 0; col < columns.length; col += 1) {
      const control = cells[col + 1].firstChild;
      control.dataset.row = String(index);
      control.dataset.col = String(col);
      control.setAttribute("aria-label", `${columnLabels[col]} ${index + 1}`);
      controls.push(control);
    }
    return { tr, controls, material: null };
  }

  // The material drop-down shows a material outside the list (or an empty one) as an extra
  // first entry, so the row never appears to hold another material than it does.
  function showMaterial(line, text, names) {
    if (line.material === text) return;
    const select = line.controls[materialCol];
    const extra = select.firstChild?.dataset?.extra === "1" ? select.firstChild : null;
    if (names.includes(text)) {
      extra?.remove();
    } else if (extra) {
      extra.value = text;
      extra.textContent = text;
    } else {
      const added = option(text);
      added.dataset.extra = "1";
      select.prepend(added);
    }
    select.value = text;
    line.material = text;
  }

  function writeLine(line, row, names) {
    for (let col = 0; col < columns.length; col += 1) {
      const text = cellText(row, columns[col]);
      if (col === materialCol) {
        showMaterial(line, text, names);
        continue;
      }
      const control = line.controls[col];
      const shown = col === typeCol && !rowTypes.includes(text) ? "" : text;
      if (control.value !== shown) control.value = shown;
    }
  }

  // Lines first..last (inclusive) show their rows again; lines are added or removed so there
  // is one per row.
  function sync(rows, first = 0, last = rows.length - 1) {
    renderHead(head, table);
    const names = materialNames();
    refreshMaterialLists(names);
    if (lines.length > rows.length) {
      for (const line of lines.splice(rows.length)) line.tr.remove();
    }
    const from = Math.max(0, first);
    if (lines.length < rows.length) {
      const fragment = document.createDocumentFragment();
      for (let index = lines.length; index < rows.length; index += 1) {
        const line = newLine(index);
        lines.push(line);
        fragment.append(line.tr);
        writeLine(line, rows[index], names);
      }
      body.append(fragment);
    }
    const to = Math.min(last, rows.length - 1);
    for (let index = from; index <= to; index += 1) writeLine(lines[index], rows[index], names);
  }

  return {
    sync,
    // Every line shows its row again, material lists included.
    syncAll(rows) {
      for (const line of lines) line.material = null;
      sync(rows);
    },
    control(row, col) {
      return lines[row]?.controls[col] ?? null;
    },
    cell(row, col) {
      return lines[row]?.controls[col]?.parentElement ?? null;
    },
    get count() {
      return lines.length;
    },
  };
}

// The row and column a control or cell belongs to, or null outside the grid's cells.
export function cellOf(element) {
  const control = element?.closest?.("#sheet-body td")?.querySelector(".cell");
  if (!control || !control.dataset.row) return null;
  return { row: Number(control.dataset.row), col: Number(control.dataset.col), control };
}
