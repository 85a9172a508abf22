// Reads a cut-list DXF back before it is offered: whole code/value pairs, the sections of its
// form in order, one outline per piece (four LINEs, or a closed POLYLINE of four VERTEX and a
// SEQEND) and nothing after EOF. Answers what is wrong, or "" when the file is sound.

const CODE = /^-?\d{1,6}$/;
// The CAM form's text is UTF-8: any character but control characters and lone surrogates.
const PRINTABLE = /^[^\p{Cc}\p{Cs}]*$/u;

// Follows the entities of the ENTITIES section one at a time, counting outlines.
class OutlineCounter {
  constructor(cam) {
    this.cam = cam;
    this.entity = null;
    this.vertices = null; // inside a POLYLINE: the VERTEX seen so far
    this.outlines = 0;
    this.lines = 0;
    // A sheet's outline, on its own layer, is no piece.
    this.sheetLines = 0;
    this.sheetOutlines = 0;
    this.polylineLayer = null;
  }

  // A new entity of `type` starts; answers the problem of the one before, or "".
  start(type) {
    const problem = this.close();
    if (problem !== "") return problem;
    this.entity = { type, layer: null, flags: null };
    if (!this.cam) return "";
    if (this.vertices !== null) {
      if (type === "VERTEX" && this.vertices < 4) this.vertices += 1;
      else if (type === "SEQEND" && this.vertices === 4) {
        this.vertices = null;
        if (this.polylineLayer === "SHEET") this.sheetOutlines += 1;
        else this.outlines += 1;
      } else if (this.vertices === 4 && type !== "VERTEX") return "a POLYLINE has no SEQEND";
      else return "a POLYLINE has not four VERTEX";
    } else if (type === "VERTEX" || type === "SEQEND") {
      return `${type} outside a POLYLINE`;
    } else if (type === "POLYLINE") {
      this.vertices = 0;
    }
    return "";
  }

  take(code, value) {
    if (!this.entity) return "the ENTITIES section starts without an entity";
    if (code === 8) this.entity.layer = value;
    if (code === 70) this.entity.flags = value;
    return "";
  }

  close() {
    const entity = this.entity;
    this.entity = null;
    if (!entity) return "";
    if (!this.cam && entity.type === "LINE") {
      if (entity.layer === "SHEET") this.sheetLines += 1;
      // A panel saw's cut, on its own layer, outlines nothing.
      else if (entity.layer === "CUTS") return "";
      else if (entity.layer !== "CUT") return "a LINE is off CUT";
      else this.lines += 1;
    }
    if (this.cam && entity.type === "POLYLINE") {
      const onCut = entity.layer === "CUT" || entity.layer === "SHEET";
      if (entity.flags !== "1" || !onCut) return "a POLYLINE is not closed on CUT";
      this.polylineLayer = entity.layer;
    }
    return "";
  }

  // The number of outlines once the section has ended, or the problem.
  finish() {
    const problem = this.close();
    if (problem !== "") return { problem };
    if (this.vertices !== null) return { problem: "a POLYLINE has not four VERTEX" };
    if (this.cam) return { count: this.outlines, sheets: this.sheetOutlines };
    if (this.lines % 4 !== 0) return { problem: `${this.lines} LINEs make no whole rectangles` };
    if (this.sheetLines % 4 !== 0) return { problem: "the sheet's outline is not four LINEs" };
    return { count: this.lines / 4, sheets: this.sheetLines / 4 };
  }
}

// One pass over the text without splitting it: the files run to tens of megabytes.
// `cam`: whether the text is the CAM form; `pieces`: how many outlines it must hold;
// `sheets`: how many sheet outlines (one for a file of one sheet's layout).
export function dxfReadBackProblem(value, pieces, cam, sheets = 0) {
  const text = String(value);
  if (!text.endsWith("\n")) return "the text does not end with a line feed";
  const sections = [];
  let section = null;
  let nameNext = false;
  let ended = false;
  let counted = null;
  const counter = new OutlineCounter(cam);
  let position = 0;
  let lineNumber = 1;
  while (position < text.length) {
    const codeEnd = text.indexOf("\n", position);
    if (codeEnd === text.length - 1) return `${lineNumber} lines make no whole pairs`;
    const valueEnd = text.indexOf("\n", codeEnd + 1);
    const codeText = text.slice(position, codeEnd);
    const pairValue = text.slice(codeEnd + 1, valueEnd);
    position = valueEnd + 1;
    lineNumber += 2;
    if (ended) return "EOF is not the last pair";
    if (!CODE.test(codeText)) return `line ${lineNumber - 2} is no group code: ${codeText}`;
    if (cam && !PRINTABLE.test(pairValue)) {
      return "a value holds a control character";
    }
    const code = Number(codeText);
    let problem = "";
    if (nameNext) {
      if (code !== 2) return "a section has no name";
      section = pairValue;
      nameNext = false;
    } else if (code !== 0) {
      if (section === null) return `a ${code} pair stands outside any section`;
      if (section === "ENTITIES") problem = counter.take(code, pairValue);
    } else if (pairValue === "SECTION") {
      if (section !== null) return `section ${section} is not closed`;
      nameNext = true;
    } else if (pairValue === "ENDSEC") {
      if (section === null) return "ENDSEC without a section";
      if (section === "ENTITIES" && counted === null) {
        counted = counter.finish();
        problem = counted.problem ?? "";
      }
      sections.push(section);
      section = null;
    } else if (pairValue === "EOF") {
      if (section !== null) return "EOF is not the last pair";
      ended = true;
    } else if (section === null) {
      return `${pairValue} stands outside any section`;
    } else if (section === "ENTITIES" && counted === null) {
      problem = counter.start(pairValue);
    }
    if (problem !== "") return problem;
  }
  if (!ended) return "there is no EOF";
  const names = sections.join(" ");
  const expected = cam ? "HEADER TABLES ENTITIES" : "ENTITIES";
  if (names !== expected) return `the sections are ${names || "none"}, not ${expected}`;
  if (counted.count !== pieces) return `${counted.count} outlines for ${pieces} pieces`;
  if (counted.sheets !== sheets) return `${counted.sheets} sheet outlines for ${sheets} sheets`;
  return "";
}
