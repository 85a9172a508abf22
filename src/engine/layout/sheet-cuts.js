// The panel saw's cuts of a guillotine sheet layout, as the engine answers them per sheet, and
// what the shop reads from them: each cut's number, its fence setting, how many alike and the
// pieces it frees, and the counts and lengths of a sheet's cuts.
//
// Numbering: the margin's trims are T1, T2…; the cuts that divide the whole sheet are 1, 2,
// 3…; the cuts that divide the strip cut 2 took off are 2a, 2b…, and those dividing strip 2b
// are 2b1, 2b2…, letters and numbers taking turns further down. What is left past a strip's
// last cut is named as the next cut would be (the rest past cuts 1–3 is strip 4), so its cuts
// are 4a, 4b…. Alike cuts made one after another at one fence setting take a number each and
// are written as a range ("3–5"). A strip that stands for alike strips gives its cuts the
// first one's number: they are made on each of them, which the list says as "on 3 strips".
import { sixtyFourthsText } from "../number-reading.js";
import { fmt } from "../values.js";
import { partNumber } from "./package-layout.js";

const EN_DASH = "–";

function finite(...values) {
  return values.every((value) => typeof value === "number" && Number.isFinite(value));
}

function isPoint(point) {
  return Array.isArray(point) && point.length === 2 && finite(point[0], point[1]);
}

function indexList(list, count) {
  return (
    Array.isArray(list) &&
    list.every((index) => Number.isInteger(index) && index >= 0 && index < count)
  );
}

// Whether a kept cut reads as the engine writes one; `index` its place, `count` the sheet's
// placements (a parent comes before the cut it divides).
function isCut(cut, index, count) {
  if (cut === null || typeof cut !== "object") return false;
  const parent = cut.parent ?? null;
  return (
    Number.isInteger(cut.stage) &&
    cut.stage >= 0 &&
    finite(cut.at) &&
    (cut.along === "length" || cut.along === "width") &&
    isPoint(cut.from) &&
    isPoint(cut.to) &&
    (cut.repeat === undefined || (Number.isInteger(cut.repeat) && cut.repeat >= 1)) &&
    (cut.times === undefined || (Number.isInteger(cut.times) && cut.times >= 1)) &&
    (parent === null || (Number.isInteger(parent) && parent >= 0 && parent < index)) &&
    indexList(cut.pieces ?? [], count) &&
    indexList(cut.rest ?? [], count)
  );
}

// A sheet's cuts as kept with its answer, or null when it has none or any of them does not read
// (a kept answer comes back from a job file too, and is then drawn without its cuts).
export function sheetCutsOf(sheet) {
  const cuts = sheet?.cuts;
  const count = Array.isArray(sheet?.placements) ? sheet.placements.length : 0;
  if (!Array.isArray(cuts) || cuts.length === 0) return null;
  if (!cuts.every((cut, index) => isCut(cut, index, count))) return null;
  return cuts.map((cut) => ({
    stage: cut.stage,
    at: cut.at,
    along: cut.along,
    from: cut.from,
    to: cut.to,
    repeat: cut.repeat ?? 1,
    times: cut.times ?? cut.repeat ?? 1,
    parent: cut.parent ?? null,
    inRest: cut.inRest === true,
    trim: cut.trim === true,
    pieces: cut.pieces ?? [],
    rest: cut.rest ?? [],
  }));
}

// How a placement is named on a sheet's diagram and list: its part number ("12-2"), or its row
// alone when the sheet stands for several identical ones (`numbers`), whose copies differ.
export function sheetPieceNumber(entry, numbers = [0]) {
  return numbers.length > 1 ? String(entry.row + (entry.numberFrom ?? 1)) : partNumber(entry);
}

// 1 → "a", 26 → "z", 27 → "aa".
function letters(number) {
  let text = "";
  let rest = number;
  while (rest > 0) {
    const digit = (rest - 1) % 26;
    text = String.fromCharCode(97 + digit) + text;
    rest = Math.floor((rest - 1) / 26);
  }
  return text;
}

// The name of the `number`-th cut of a strip named `strip` at `depth` (0: the whole sheet).
function childName(strip, depth, number) {
  return depth % 2 === 0 ? `${strip}${letters(number)}` : `${strip}${number}`;
}

// Each cut's number: { first, last, text, each } ("3", "3", "3"; or "3", "5", "3–5" for alike
// cuts, `each` the number of every one of them).
export function cutNumbers(cuts) {
  const sheet = { name: "", depth: 0, used: 0, around: null };
  // The strips cuts divide: what each cut took off, and what was left past a strip's last cut.
  const taken = new Map();
  const rests = new Map();
  const restPast = (parent) => {
    if (!rests.has(parent)) {
      const around = taken.get(parent)?.around ?? sheet;
      around.used += 1;
      const depth = around.depth + 1;
      rests.set(parent, { name: childName(around.name, depth, around.used), depth, used: 0 });
    }
    return rests.get(parent);
  };
  const stripOf = (cut) => {
    if (cut.parent === null) return sheet;
    if (cut.inRest) return restPast(cut.parent);
    return taken.get(cut.parent) ?? sheet;
  };
  let trims = 0;
  return cuts.map((cut, index) => {
    if (cut.stage === 0) {
      trims += 1;
      const name = `T${trims}`;
      return { first: name, last: name, text: name, each: [name] };
    }
    const strip = stripOf(cut);
    const depth = strip.depth + 1;
    const each = [];
    for (let k = 0; k < cut.repeat; k += 1) {
      strip.used += 1;
      each.push(childName(strip.name, depth, strip.used));
    }
    const [first, last] = [each[0], each[each.length - 1]];
    taken.set(index, { name: first, depth, used: 0, around: strip });
    return { first, last, text: cut.repeat > 1 ? `${first}${EN_DASH}${last}` : first, each };
  });
}

// Per placement, the cut that frees it: the last cut whose take or rest holds it.
function freeingCuts(cuts, count) {
  const freedBy = new Array(count).fill(-1);
  cuts.forEach((cut, index) => {
    for (const piece of [...cut.pieces, ...cut.rest]) freedBy[piece] = index;
  });
  return freedBy;
}

// One line per cut of a sheet's list: { stage, number, fence, alike, strips, yields, trim },
// `yields` the part numbers of the pieces the cut frees (`numberOf(placement index)`), and
// `strip` whether what it takes off is cut further.
export function sheetCutLines(cuts, numberOf) {
  const numbers = cutNumbers(cuts);
  const count = Math.max(
    0,
    ...cuts.flatMap((cut) => [...cut.pieces, ...cut.rest]).map((i) => i + 1),
  );
  const freedBy = freeingCuts(cuts, count);
  const divided = new Set(cuts.filter((cut) => !cut.inRest).map((cut) => cut.parent));
  return cuts.map((cut, index) => {
    const freed = [];
    for (let piece = 0; piece < count; piece += 1) {
      if (freedBy[piece] === index) freed.push(numberOf(piece));
    }
    return {
      stage: cut.stage,
      number: numbers[index].text,
      fence: cut.at,
      alike: cut.repeat,
      strips: Math.max(1, Math.round(cut.times / cut.repeat)),
      yields: freed,
      strip: divided.has(index),
      marginTrim: cut.stage === 0,
      finalTrim: cut.trim === true,
    };
  });
}

// "× 3", "× 2 on 2 strips": how many alike cuts a line stands for, "" for one.
export function alikeText(line) {
  const repeat = line.alike > 1 ? `× ${line.alike}` : "";
  const strips = line.strips > 1 ? `on ${line.strips} strips` : "";
  return [repeat, strips].filter((text) => text !== "").join(" ");
}

// What a line's cut gives: the pieces it frees, else "strip" or "trim" (or "waste").
export function yieldsText(line) {
  if (line.yields.length > 0) return line.yields.join(", ");
  if (line.strip) return "strip";
  return line.marginTrim ? "trim" : "waste";
}

// The fence setting as the shop sets it: exact, never rounded to three decimals. In inches
// with fractions read, a length that three decimals cannot hold is written in sixty-fourths
// (28 7/16, not 28.438), as the labels write a fraction.
export function fenceText(line, fractions = false) {
  const text = fmt(line.fence);
  if (Math.abs(Number(text) - line.fence) < 1e-9) return text;
  const sixtyFourths = fractions ? sixtyFourthsText(line.fence) : null;
  return sixtyFourths ?? String(Number(line.fence.toPrecision(12)));
}

// The stage a line is cut in; the one cut past the saw's last stage that frees a piece from
// its waste says so, so a two-stage saw's list does not seem to ask a third stage of it.
export function stageText(line) {
  return line.finalTrim ? `${line.stage} (trim)` : String(line.stage);
}

// The shift from one alike cut to the next: its fence setting and the kerf, across its line.
function stepOf(cut, spacing, k) {
  const shift = k * (cut.at + spacing);
  // A cut along the length lies at a constant x (across the width), one along the width at a
  // constant y.
  return cut.along === "length" ? [shift, 0] : [0, shift];
}

// Where each cut is made besides its first place: one shift per strip it is made on, as its
// strip lies among alike strips (each of them cut alike) or past them (cut once per time its
// own strip is).
function cutShifts(cuts, spacing) {
  const shifts = [];
  cuts.forEach((cut, index) => {
    if (cut.parent === null || cut.parent >= index) {
      shifts.push([[0, 0]]);
      return;
    }
    const parent = cuts[cut.parent];
    const around = shifts[cut.parent];
    if (cut.inRest) {
      shifts.push(around);
      return;
    }
    const each = [];
    for (const [x, y] of around) {
      for (let k = 0; k < parent.repeat; k += 1) {
        const [dx, dy] = stepOf(parent, spacing, k);
        each.push([x + dx, y + dy]);
      }
    }
    shifts.push(each);
  });
  return shifts;
}

// Every line the saw cuts on a sheet, in the frame of the placements: { index, number, from,
// to } for each time each cut is made, alike cuts with their own numbers and a cut made on
// alike strips on each of them (with its own number there too).
export function sawCutLines(cuts, spacing) {
  const numbers = cutNumbers(cuts);
  const shifts = cutShifts(cuts, spacing);
  const lines = [];
  cuts.forEach((cut, index) => {
    for (const [sx, sy] of shifts[index]) {
      for (let k = 0; k < cut.repeat; k += 1) {
        const [dx, dy] = stepOf(cut, spacing, k);
        lines.push({
          index,
          number: numbers[index].each[k],
          from: [cut.from[0] + sx + dx, cut.from[1] + sy + dy],
          to: [cut.to[0] + sx + dx, cut.to[1] + sy + dy],
        });
      }
    }
  });
  return lines;
}

// A sheet's cut figures as the engine answers them, or counted from its cuts when the answer
// lacks them: { count, length }.
export function sheetCutFigures(sheet, cuts) {
  if (finite(sheet?.cutCount, sheet?.cutLength)) {
    return { count: sheet.cutCount, length: sheet.cutLength };
  }
  let count = 0;
  let length = 0;
  for (const cut of cuts) {
    const one = Math.hypot(cut.to[0] - cut.from[0], cut.to[1] - cut.from[1]);
    count += cut.times;
    length += one * cut.times;
  }
  return { count, length };
}

// A sheet's saw cuts as a DXF draws them ({ x1, y1, x2, y2 } each, the sheet's length along x):
// every time each cut is made, along the middle of its kerf, where the blade runs.
export function sawCutDrawing(sheet) {
  if (!sheet?.cuts) return [];
  const kerf = sheet.spacing ?? 0;
  return sawCutLines(sheet.cuts, kerf).map(({ index, from, to }) => {
    const [dx, dy] = sheet.cuts[index].along === "length" ? [kerf / 2, 0] : [0, kerf / 2];
    return { x1: from[1] + dy, y1: from[0] + dx, x2: to[1] + dy, y2: to[0] + dx };
  });
}
