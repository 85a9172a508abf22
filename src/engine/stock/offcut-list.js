// The Offcuts screen's rules: which offcuts a filter shows, and reading an edit of one.
import { readLength } from "../length-reading.js";
import { fmt, textOf } from "../values.js";

export const GRAINS = Object.freeze(["none", "length", "width"]);

// The offcuts of `material` ("" for all) whose code, material, source or note holds `text`,
// and that are at least `least` ({ width, length }, either way round; sides 0 for any size).
export function filteredOffcuts(offcuts, { material = "", text = "", least = null } = {}) {
  const words = textOf(text).trim().toLowerCase();
  return offcuts.filter((offcut) => {
    if (material !== "" && offcut.material !== material) return false;
    if (least && (least.width > 0 || least.length > 0)) {
      const short = Math.min(offcut.width, offcut.length);
      const long = Math.max(offcut.width, offcut.length);
      const want = [Math.min(least.width, least.length), Math.max(least.width, least.length)];
      if (short < want[0] || long < want[1]) return false;
    }
    if (words === "") return true;
    const haystack = [offcut.code, offcut.material, offcut.job, offcut.sheet, offcut.note]
      .map(textOf)
      .join(" ")
      .toLowerCase();
    return haystack.includes(words);
  });
}

// An edit as typed: { ok, changes } or { ok: false, notice }. Sizes must read as more than 0.
export function offcutEdit(typed, settings) {
  const width = readLength(textOf(typed.width).trim(), settings);
  const length = readLength(textOf(typed.length).trim(), settings);
  if (!(width > 0 && length > 0)) {
    return { ok: false, notice: "An offcut's width and length must be sizes more than 0." };
  }
  const grain = GRAINS.includes(typed.grain) ? typed.grain : "none";
  return { ok: true, changes: { width, length, grain, note: textOf(typed.note).trim() } };
}

// "24 x 48" as the list shows a size.
export function offcutSizeText(offcut) {
  return `${fmt(offcut.width)} x ${fmt(offcut.length)}`;
}
