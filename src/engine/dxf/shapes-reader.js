// Reads the text of an ASCII DXF into simple shapes for a picture: lines, polylines (with
// bulges), circles, arcs, points and texts, in the order of the ENTITIES section, with the
// extents of everything drawn. Each shape keeps the index of the entity it came from, so a
// picture can group the shapes of one copy of a drawing. Entities it cannot draw are counted
// by type in `notDrawn`.

function textLines(text) {
  const whole = String(text ?? "");
  // Files from old Macs end lines with a lone CR; everything else ends them with LF.
  const lines = whole.includes("\n") ? whole.split("\n") : whole.split("\r");
  return lines.map((line) => (line.endsWith("\r") ? line.slice(0, -1) : line));
}

// Entities as { type, pairs } (pairs without the type pair) of the first ENTITIES section, or
// of the whole text when it has none. One pass over the lines: a large package has millions.
function entities(text) {
  const lines = textLines(text);
  const isCode0 = (i) => lines[i].trim() === "0";
  let first = 0;
  let last = lines.length;
  for (let i = 0; i + 3 < lines.length; i += 2) {
    if (isCode0(i) && lines[i + 1].trim() === "SECTION" && lines[i + 3].trim() === "ENTITIES") {
      first = i + 4;
      for (let j = first; j + 1 < lines.length; j += 2) {
        if (isCode0(j) && lines[j + 1].trim() === "ENDSEC") {
          last = j;
          break;
        }
      }
      break;
    }
  }
  const list = [];
  let current = null;
  const end = Math.min(last, lines.length - 1);
  for (let i = first; i < end; i += 2) {
    const code = Number.parseInt(lines[i], 10);
    const value = lines[i + 1];
    if (code === 0) {
      current = { type: value.trim().toUpperCase(), pairs: [] };
      list.push(current);
    } else if (current) {
      current.pairs.push([code, value]);
    }
  }
  return list;
}

function numberAt(pairs, code, fallback = 0) {
  const pair = pairs.find(([c]) => c === code);
  const value = pair ? Number.parseFloat(pair[1]) : Number.NaN;
  return Number.isFinite(value) ? value : fallback;
}

function textAt(pairs, code) {
  return pairs.find(([c]) => c === code)?.[1] ?? "";
}

// Vertices of a lightweight polyline: each 10 starts a vertex, 20 and 42 belong to it.
function lwVertices(pairs) {
  const points = [];
  for (const [code, value] of pairs) {
    const number = Number.parseFloat(value);
    if (code === 10) points.push({ x: number, y: 0, bulge: 0 });
    else if (code === 20 && points.length > 0) points[points.length - 1].y = number;
    else if (code === 42 && points.length > 0) points[points.length - 1].bulge = number;
  }
  return points.filter((p) => Number.isFinite(p.x) && Number.isFinite(p.y));
}

function ellipsePoints(pairs) {
  const cx = numberAt(pairs, 10);
  const cy = numberAt(pairs, 20);
  const mx = numberAt(pairs, 11);
  const my = numberAt(pairs, 21);
  const ratio = numberAt(pairs, 40, 1);
  const start = numberAt(pairs, 41, 0);
  let end = numberAt(pairs, 42, 2 * Math.PI);
  if (end <= start) end += 2 * Math.PI;
  const steps = 48;
  const points = [];
  for (let i = 0; i <= steps; i += 1) {
    const t = start + ((end - start) * i) / steps;
    const [c, s] = [Math.cos(t), Math.sin(t)];
    points.push({ x: cx + mx * c - my * ratio * s, y: cy + my * c + mx * ratio * s, bulge: 0 });
  }
  return points;
}

// A spline is drawn through its fit points when it has them, else along its control points.
function splinePoints(pairs) {
  const take = (xCode, yCode) => {
    const points = [];
    for (const [code, value] of pairs) {
      if (code === xCode) points.push({ x: Number.parseFloat(value), y: 0, bulge: 0 });
      else if (code === yCode && points.length > 0) {
        points[points.length - 1].y = Number.parseFloat(value);
      }
    }
    return points;
  };
  const fit = take(11, 21);
  return fit.length >= 2 ? fit : take(10, 20);
}

// MTEXT keeps its paragraphs; inline formatting codes are left out of the picture.
function mtextValue(pairs) {
  const raw = pairs
    .filter(([code]) => code === 3 || code === 1)
    .map(([, value]) => value)
    .join("");
  return raw
    .replace(/\\P/g, " ")
    .replace(/\\[A-Za-z][^;\\]*;/g, "")
    .replace(/[{}]/g, "");
}

function textShape(pairs, index, text) {
  return {
    kind: "text",
    entity: index,
    x: numberAt(pairs, 10),
    y: numberAt(pairs, 20),
    height: numberAt(pairs, 40, 1),
    rotation: numberAt(pairs, 50, 0),
    text,
  };
}

function shapeOf(entity, index) {
  const { type, pairs } = entity;
  const at = (code, fallback) => numberAt(pairs, code, fallback);
  switch (type) {
    case "LINE":
      return { kind: "line", entity: index, x1: at(10), y1: at(20), x2: at(11), y2: at(21) };
    case "LWPOLYLINE":
      return {
        kind: "polyline",
        entity: index,
        points: lwVertices(pairs),
        closed: (at(70, 0) & 1) === 1,
      };
    case "CIRCLE":
      return { kind: "circle", entity: index, cx: at(10), cy: at(20), r: Math.abs(at(40)) };
    case "ARC":
      return {
        kind: "arc",
        entity: index,
        cx: at(10),
        cy: at(20),
        r: Math.abs(at(40)),
        start: at(50),
        end: at(51, 360),
      };
    case "ELLIPSE":
      return { kind: "polyline", entity: index, points: ellipsePoints(pairs), closed: false };
    case "SPLINE":
      return { kind: "polyline", entity: index, points: splinePoints(pairs), closed: false };
    case "SOLID":
    case "3DFACE":
    case "TRACE": {
      const corners = [10, 11, 12, 13].map((code) => ({
        x: at(code),
        y: at(code + 10),
        bulge: 0,
      }));
      // A solid's third and fourth corners are given crosswise.
      if (type !== "3DFACE") [corners[2], corners[3]] = [corners[3], corners[2]];
      return { kind: "polyline", entity: index, points: corners, closed: true };
    }
    case "POINT":
      return { kind: "point", entity: index, x: at(10), y: at(20) };
    case "TEXT":
    case "ATTRIB":
    case "ATTDEF":
      return textShape(pairs, index, textAt(pairs, 1));
    case "MTEXT":
      // MTEXT is placed by its top left corner by default.
      return { ...textShape(pairs, index, mtextValue(pairs)), hanging: true };
    default:
      return null;
  }
}

function arcBounds(shape) {
  // The arc's end points and every quadrant point the arc passes through.
  const angles = [shape.start, shape.end];
  let sweep = (((shape.end - shape.start) % 360) + 360) % 360;
  if (sweep === 0) sweep = 360;
  for (let q = 0; q < 360; q += 90) {
    const from = (((q - shape.start) % 360) + 360) % 360;
    if (from <= sweep) angles.push(q);
  }
  return angles.map((degrees) => {
    const t = (degrees * Math.PI) / 180;
    return [shape.cx + shape.r * Math.cos(t), shape.cy + shape.r * Math.sin(t)];
  });
}

function shapePoints(shape) {
  switch (shape.kind) {
    case "line":
      return [
        [shape.x1, shape.y1],
        [shape.x2, shape.y2],
      ];
    case "polyline":
      return shape.points.map((p) => [p.x, p.y]);
    case "circle":
      return [
        [shape.cx - shape.r, shape.cy - shape.r],
        [shape.cx + shape.r, shape.cy + shape.r],
      ];
    case "arc":
      return arcBounds(shape);
    case "point":
    case "text":
      return [[shape.x, shape.y]];
    default:
      return [];
  }
}

// Extents of a list of shapes: { minX, minY, maxX, maxY }, or null when nothing is drawn.
export function shapeExtents(shapes) {
  let box = null;
  for (const shape of shapes) {
    for (const [x, y] of shapePoints(shape)) {
      if (!Number.isFinite(x) || !Number.isFinite(y)) continue;
      if (box === null) box = { minX: x, minY: y, maxX: x, maxY: y };
      box.minX = Math.min(box.minX, x);
      box.minY = Math.min(box.minY, y);
      box.maxX = Math.max(box.maxX, x);
      box.maxY = Math.max(box.maxY, y);
    }
  }
  return box;
}

// The shapes of a DXF text: { shapes, entityCount, notDrawn, extents }. An old-style POLYLINE
// gathers its VERTEX entities up to SEQEND; all of them count as entities, as a DXF reader
// counts them.
export function readDxfShapes(text) {
  const list = entities(text);
  const shapes = [];
  const notDrawn = {};
  let open = null;
  list.forEach((entity, index) => {
    if (open) {
      if (entity.type === "VERTEX") {
        open.points.push({
          x: numberAt(entity.pairs, 10),
          y: numberAt(entity.pairs, 20),
          bulge: numberAt(entity.pairs, 42),
        });
        return;
      }
      shapes.push(open);
      open = null;
      if (entity.type === "SEQEND") return;
    }
    if (entity.type === "POLYLINE") {
      const closed = (numberAt(entity.pairs, 70) & 1) === 1;
      open = { kind: "polyline", entity: index, points: [], closed };
      return;
    }
    const shape = shapeOf(entity, index);
    if (shape) shapes.push(shape);
    else notDrawn[entity.type] = (notDrawn[entity.type] ?? 0) + 1;
  });
  if (open) shapes.push(open);
  return { shapes, entityCount: list.length, notDrawn, extents: shapeExtents(shapes) };
}

const CLOSE = 1e-6;

function near(a, b) {
  return Math.abs(a - b) <= CLOSE * Math.max(1, Math.abs(a), Math.abs(b));
}

// The axis-aligned rectangle a closed loop of four corners describes, or null.
function rectangleOf(corners) {
  if (corners.length !== 4) return null;
  for (let i = 0; i < 4; i += 1) {
    const a = corners[i];
    const b = corners[(i + 1) % 4];
    if (!near(a.x, b.x) && !near(a.y, b.y)) return null;
  }
  const xs = corners.map((c) => c.x);
  const ys = corners.map((c) => c.y);
  const x = Math.min(...xs);
  const y = Math.min(...ys);
  return { x, y, length: Math.max(...xs) - x, width: Math.max(...ys) - y };
}

// Four consecutive LINEs that run end to start around a rectangle.
function lineLoop(shapes, at) {
  const four = shapes.slice(at, at + 4);
  if (four.length < 4 || four.some((s) => s.kind !== "line")) return null;
  for (let i = 0; i < 4; i += 1) {
    const next = four[(i + 1) % 4];
    if (!near(four[i].x2, next.x1) || !near(four[i].y2, next.y1)) return null;
  }
  return rectangleOf(four.map((s) => ({ x: s.x1, y: s.y1 })));
}

function polylineRectangle(shape) {
  if (shape.kind !== "polyline" || shape.points.some((p) => p.bulge)) return null;
  let points = shape.points;
  // A loop drawn open with its first corner repeated at the end is the same rectangle.
  if (points.length === 5 && near(points[0].x, points[4].x) && near(points[0].y, points[4].y)) {
    points = points.slice(0, 4);
  } else if (!shape.closed) {
    return null;
  }
  return rectangleOf(points);
}

// Pieces of a cut-list DXF: each rectangle (four LINEs in a loop, or a closed four-corner
// polyline) with the shapes that follow it up to the next rectangle (its label texts).
// Answers [{ x, y, length, width, shapes }] in file order.
export function cutListPieces(shapes) {
  const pieces = [];
  for (let i = 0; i < shapes.length;) {
    const loop = lineLoop(shapes, i);
    const rectangle = loop ?? polylineRectangle(shapes[i]);
    if (rectangle) {
      const used = loop ? 4 : 1;
      pieces.push({ ...rectangle, shapes: shapes.slice(i, i + used) });
      i += used;
    } else {
      if (pieces.length > 0) pieces[pieces.length - 1].shapes.push(shapes[i]);
      i += 1;
    }
  }
  return pieces;
}
