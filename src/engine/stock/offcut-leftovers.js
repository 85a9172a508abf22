// The leftovers of a laid-out sheet worth keeping as offcuts: rectangles of the sheet within its
// trim that no piece (with the kerf around it) touches, each at least the material's minimum
// either way round, none overlapping another. Found from the layout, never from a drawing: the
// largest empty rectangle first, then the largest of what is left, and so on.
// Coordinates as the diagrams draw a sheet: x along its length, y along its width; a leftover's
// `length` runs along x and its `width` along y.

// Sizes this close count as equal, so a piece that ends at a leftover's edge does not cut it.
const TOLERANCE = 1e-6;
// A sheet's few largest leftovers are kept; more would be slivers between pieces.
const MOST_PER_SHEET = 6;

function overlaps(a, b) {
  return (
    a.x0 < b.x1 - TOLERANCE &&
    b.x0 < a.x1 - TOLERANCE &&
    a.y0 < b.y1 - TOLERANCE &&
    b.y0 < a.y1 - TOLERANCE
  );
}

function contains(a, b) {
  return (
    a.x0 <= b.x0 + TOLERANCE &&
    a.y0 <= b.y0 + TOLERANCE &&
    a.x1 >= b.x1 - TOLERANCE &&
    a.y1 >= b.y1 - TOLERANCE
  );
}

// What stays of each free rectangle once `taken` is out of it: the maximal rectangles beside it
// on its four sides, none held inside another.
function without(free, taken) {
  const parts = [];
  for (const rect of free) {
    if (!overlaps(rect, taken)) {
      parts.push(rect);
      continue;
    }
    if (taken.x0 > rect.x0 + TOLERANCE) parts.push({ ...rect, x1: taken.x0 });
    if (taken.x1 < rect.x1 - TOLERANCE) parts.push({ ...rect, x0: taken.x1 });
    if (taken.y0 > rect.y0 + TOLERANCE) parts.push({ ...rect, y1: taken.y0 });
    if (taken.y1 < rect.y1 - TOLERANCE) parts.push({ ...rect, y0: taken.y1 });
  }
  return parts.filter(
    (rect, index) =>
      !parts.some(
        (other, at) =>
          at !== index && contains(other, rect) && (!contains(rect, other) || at < index),
      ),
  );
}

function bigEnough(rect, minimum) {
  const a = rect.x1 - rect.x0;
  const b = rect.y1 - rect.y0;
  const short = Math.min(a, b);
  const long = Math.max(a, b);
  return short >= minimum.width - TOLERANCE && long >= minimum.length - TOLERANCE;
}

function area(rect) {
  return (rect.x1 - rect.x0) * (rect.y1 - rect.y0);
}

// `sheet`: { width, length, trim, placed: [{ piece: { width, length }, x, y }] }; `minimum`:
// { width, length }, the smaller side first; `kerf`: what the cut around each piece takes.
// Answers [{ x, y, width, length }], largest first.
export function sheetLeftovers(sheet, minimum, kerf = 0) {
  const trim = Math.max(0, Number(sheet.trim) || 0);
  let free = [{ x0: trim, y0: trim, x1: sheet.length - trim, y1: sheet.width - trim }];
  for (const { piece, x, y } of sheet.placed) {
    const x0 = Math.min(x, x + piece.length) - kerf;
    const y0 = Math.min(y, y + piece.width) - kerf;
    const cut = {
      x0,
      y0,
      x1: x0 + Math.abs(piece.length) + 2 * kerf,
      y1: y0 + Math.abs(piece.width) + 2 * kerf,
    };
    // What is already under the minimum only gets smaller: dropped at once, the list stays short.
    free = without(free, cut).filter((rect) => bigEnough(rect, minimum));
  }
  const kept = [];
  while (kept.length < MOST_PER_SHEET) {
    const candidates = free.filter((rect) => bigEnough(rect, minimum));
    if (candidates.length === 0) break;
    const best = candidates.reduce((a, b) => (area(b) > area(a) + TOLERANCE ? b : a));
    kept.push(best);
    free = without(free, best);
  }
  return kept.map((rect) => ({
    x: rect.x0,
    y: rect.y0,
    length: rect.x1 - rect.x0,
    width: rect.y1 - rect.y0,
  }));
}

// The leftovers of a package's sheets as the inventory takes them: per leftover its material,
// its size (width the side across the sheet), the grain of the material ("length" when it has
// grain: the leftover's length runs along the sheet's) and the number of the sheet it came off.
export function packageLeftovers(files) {
  const leftovers = [];
  for (const file of files) {
    const sheet = file.sheet;
    if (!sheet || !Array.isArray(sheet.leftovers)) continue;
    for (const rect of sheet.leftovers) {
      leftovers.push({
        material: sheet.material,
        width: round(rect.width),
        length: round(rect.length),
        grain: sheet.grain ? "length" : "none",
        sheet: sheet.number,
      });
    }
  }
  return leftovers;
}

// Sizes to a thousandth, as the inventory keeps them.
function round(value) {
  return Math.round(value * 1000) / 1000;
}
