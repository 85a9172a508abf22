// What an offcut's label says: its code (also in its QR code, so a scan finds it in the
// inventory), its size, grain, material, where it came from and its note.
import { unitSystem } from "../units.js";
import { fmt, textOf } from "../values.js";

const GRAIN_TEXT = { length: "grain along its length", width: "grain across it", none: "" };

export function grainText(grain) {
  return GRAIN_TEXT[grain] ?? "";
}

// Where an offcut came from: "Smith Kitchen · Sheet 2", or what of that is known.
export function offcutSource(offcut) {
  const sheet = offcut.sheet === null || offcut.sheet === undefined ? "" : textOf(offcut.sheet);
  const parts = [textOf(offcut.job), sheet === "" ? "" : `Sheet ${sheet}`];
  return parts.filter((text) => text !== "").join(" · ");
}

// [{ number, partNumber, part, size, banding, notes, job, copy, sheet, code, built }] as the
// label sheets print them.
export function offcutLabels(offcuts, settings) {
  const unit = unitSystem(settings).key;
  return offcuts.map((offcut, index) => {
    return {
      number: index + 1,
      partNumber: "",
      part: `Offcut ${offcut.code}`,
      size: `${fmt(offcut.width)} x ${fmt(offcut.length)} ${unit}`,
      banding: grainText(offcut.grain),
      notes: textOf(offcut.note),
      job: offcutSource(offcut),
      copy: "",
      sheet: textOf(offcut.material),
      material: textOf(offcut.material),
      code: textOf(offcut.code),
      built: textOf(offcut.added),
    };
  });
}
