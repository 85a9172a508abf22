// What stops a build, as the build panel lists it: every doubtful cell of a doubtful build,
// every reason a refused build was refused. Each entry names its row and cell, so the panel
// can show it and the grid mark it, and tells whether it is still there after an edit.
import { pieceRuns } from "./cut-list.js";
import { doubtfulRows } from "./doubtful-rows.js";
import { sheetLayoutRequests, sheetLayoutsOn } from "./layout/sheet-layout.js";
import { NO_PIECES_NOTICE, packageRefusal } from "./package.js";
import { columns } from "./row-record.js";
import { unitSystem } from "./units.js";

export const DOUBTFUL_DETAIL = "Check them before the files go to the CNC.";
export const REFUSED_HEADING = "No package was made";
export const REFUSED_DETAIL = "Fix what is listed, then build again.";

// One entry: `text` as the panel lists it; `row` (index) and `keys` the cells it concerns
// (none for a reason no row causes); `kind` and `keys` tell it apart from the row's other
// entries; `convert` ({ key, text }) the cell's text in the job's units.
function entry(kind, text, row, keys, convert = null) {
  const place = row === undefined ? { row: null, keys: [] } : { row, keys };
  return { kind, text, ...place, convert };
}

// The first cell of an entry, where "Show" goes: { row, col }, or null. `keys`: the grid's
// columns in order (the Cabinet column may stand first).
export function entryTarget(item, { keys = columns } = {}) {
  if (item.row === null) return null;
  return { row: item.row, col: Math.max(0, keys.indexOf(item.keys[0])) };
}

// Every doubt of every doubtful row, one entry per doubt, in grid order.
export function doubtfulEntries(state) {
  const entries = [];
  for (const { row, doubts } of doubtfulRows(state)) {
    for (const doubt of doubts) {
      const text = `Row ${row + 1} ${doubt.reason}`;
      entries.push(entry("doubt", text, row, doubt.keys, doubt.convert ?? null));
    }
  }
  return entries;
}

// The row with the most pieces, which a package too large names.
function largestRow(state) {
  let largest = null;
  for (const run of pieceRuns(state)) {
    if (!largest || run.quantity > largest.quantity) largest = run;
  }
  return largest ? state.rows.indexOf(largest.row) : undefined;
}

// Why the cut list makes no package, entry by entry: too many pieces, or with sheet layouts on,
// every sheet size that does not read and every piece larger than its sheet. No entry when
// it can be built, or when it makes no pieces at all (that has nothing to show).
export function refusalEntries(state) {
  const refusal = packageRefusal(state);
  if (refusal === NO_PIECES_NOTICE) return [];
  if (refusal !== "") return [entry("limit", refusal, largestRow(state), ["qty"])];
  if (!sheetLayoutsOn(state.settings)) return [];
  const asked = sheetLayoutRequests(state, pieceRuns(state));
  if (asked.ok) return [];
  return asked.refusals.map((item) =>
    entry(item.material === undefined ? "fit" : "sheet", item.text, item.row, item.keys),
  );
}

// A reason outside the rows (a file that does not read back, the engine failing).
export function failureEntry(text) {
  return entry("failure", text);
}

function plural(count, one, many) {
  return count === 1 ? `1 ${one}` : `${count.toLocaleString("en-US")} ${many}`;
}

// The panel for a doubtful build: how many rows, what to do, every doubt.
export function doubtfulPanel(entries) {
  const rows = new Set(entries.map((item) => item.row)).size;
  return {
    kind: "doubtful",
    heading: `${plural(rows, "row", "rows")} may not build as typed`,
    detail: DOUBTFUL_DETAIL,
    entries,
  };
}

export function refusedPanel(entries) {
  return { kind: "refused", heading: REFUSED_HEADING, detail: REFUSED_DETAIL, entries };
}

// The entries of the same kind of panel as the document stands now: what is fixed is gone.
export function currentEntries(panelKind, state) {
  return panelKind === "doubtful" ? doubtfulEntries(state) : refusalEntries(state);
}

// The conversions the panel offers, one per cell: [{ row, key, text }].
export function conversions(entries) {
  return entries
    .filter((item) => item.convert !== null)
    .map((item) => ({ row: item.row, key: item.convert.key, text: item.convert.text }));
}

// "Convert 3 sizes to inches".
export function convertAllLabel(count, units) {
  return `Convert ${plural(count, "size", "sizes")} to ${unitSystem(units).name}`;
}

// The text of a conversion button: "Convert to 23 5/8".
export function convertLabel(item) {
  return `Convert to ${item.convert.text}`;
}
