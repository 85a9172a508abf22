// Reads a cut-list DXF back before it is offered: whole code/value pairs, the sections of its
// form in order, one outline per piece (four LINEs, or a closed POLYLINE of four VERTEX and a
// SEQEND) and nothing after EOF. Answers what is wrong, or "" when the file is sound.

const CODE = /^-?\d{1,6}$/;

function readPairs(text) {
  if (!text.endsWith("\n")) return { problem: "the text does not end with a line feed" };
  const lines = text.split("\n");
  lines.pop();
  if (lines.length % 2 !== 0) return { problem: `${lines.length} lines make no whole pairs` };
  const pairs = [];
  for (let i = 0; i < lines.length; i += 2) {
    if (!CODE.test(lines[i])) return { problem: `line ${i + 1} is no group code: ${lines[i]}` };
    pairs.push([Number(lines[i]), lines[i + 1]]);
  }
  return { pairs };
}

// Splits the pairs into sections by name; answers the problem text when the frame is broken.
function readSections(pairs) {
  const sections = [];
  let open = null;
  for (let i = 0; i < pairs.length; i += 1) {
    const [code, value] = pairs[i];
    if (code !== 0) {
      if (!open) return { problem: `a ${code} pair stands outside any section` };
      open.pairs.push(pairs[i]);
    } else if (value === "SECTION") {
      if (open) return { problem: `section ${open.name} is not closed` };
      const [nameCode, name] = pairs[i + 1] ?? [];
      if (nameCode !== 2) return { problem: "a section has no name" };
      open = { name, pairs: [] };
      i += 1;
    } else if (value === "ENDSEC") {
      if (!open) return { problem: "ENDSEC without a section" };
      sections.push(open);
      open = null;
    } else if (value === "EOF") {
      if (open || i !== pairs.length - 1) return { problem: "EOF is not the last pair" };
      return { sections };
    } else {
      if (!open) return { problem: `${value} stands outside any section` };
      open.pairs.push(pairs[i]);
    }
  }
  return { problem: "there is no EOF" };
}

function entitiesOf(section) {
  const entities = [];
  for (const [code, value] of section.pairs) {
    if (code === 0) entities.push({ type: value, values: new Map() });
    else if (entities.length === 0) return null;
    else entities.at(-1).values.set(code, value);
  }
  return entities;
}

// Counts the outlines of the default form: four LINEs on CUT per piece.
function defaultOutlines(entities) {
  const lines = entities.filter((entity) => entity.type === "LINE");
  if (lines.some((entity) => entity.values.get(8) !== "CUT"))
    return { problem: "a LINE is off CUT" };
  if (lines.length % 4 !== 0) return { problem: `${lines.length} LINEs make no whole rectangles` };
  return { count: lines.length / 4 };
}

// Counts the outlines of the CAM form: each a closed POLYLINE of four VERTEX and a SEQEND.
function camOutlines(entities) {
  let count = 0;
  for (let i = 0; i < entities.length; i += 1) {
    const entity = entities[i];
    if (entity.type === "VERTEX" || entity.type === "SEQEND") {
      return { problem: `${entity.type} outside a POLYLINE` };
    }
    if (entity.type !== "POLYLINE") continue;
    if (entity.values.get(70) !== "1" || entity.values.get(8) !== "CUT") {
      return { problem: "a POLYLINE is not closed on CUT" };
    }
    const vertices = entities.slice(i + 1, i + 5);
    if (vertices.length !== 4 || vertices.some((vertex) => vertex.type !== "VERTEX")) {
      return { problem: "a POLYLINE has not four VERTEX" };
    }
    if (entities[i + 5]?.type !== "SEQEND") return { problem: "a POLYLINE has no SEQEND" };
    i += 5;
    count += 1;
  }
  return { count };
}

const PRINTABLE = /^[\x20-\x7e]*$/;

// `cam`: whether the text is the CAM form; `pieces`: how many outlines it must hold.
export function dxfReadBackProblem(text, pieces, cam) {
  const read = readPairs(String(text));
  if (read.problem) return read.problem;
  const framed = readSections(read.pairs);
  if (framed.problem) return framed.problem;
  const names = framed.sections.map((section) => section.name).join(" ");
  const expected = cam ? "HEADER TABLES ENTITIES" : "ENTITIES";
  if (names !== expected) return `the sections are ${names || "none"}, not ${expected}`;
  const entities = entitiesOf(framed.sections.at(-1));
  if (entities === null) return "the ENTITIES section starts without an entity";
  const outlines = cam ? camOutlines(entities) : defaultOutlines(entities);
  if (outlines.problem) return outlines.problem;
  if (outlines.count !== pieces) return `${outlines.count} outlines for ${pieces} pieces`;
  if (cam && !read.pairs.every(([, value]) => PRINTABLE.test(value))) {
    return "a value holds characters outside printable ASCII";
  }
  return "";
}
