// The one state of the stored package beside the job: none, current, or stale with what changed
// since it was built. A package keeps the time it was built and a short fingerprint of each
// part of the job it was built from (the cut list, the job header, each group of settings that
// travel with the job), so the screen can name what changed, after a restart too.
import { isLocalSetting, settingName } from "./job/local-settings.js";
import { packageCustomer, packageJobName } from "./names.js";
import { rowHasRealData } from "./row-record.js";

export const FIRST_CAPTION = "Generate the production package from the cut list.";
export const READY_HEADING = "Ready for the CNC";
export const STALE_HEADING = "Out of date";

// FNV-1a over the text's UTF-16 units, as 8 hex digits: enough to tell an edit from none.
export function fingerprint(text) {
  let hash = 0x811c9dc5;
  for (let index = 0; index < text.length; index += 1) {
    hash ^= text.charCodeAt(index);
    hash = Math.imul(hash, 0x01000193) >>> 0;
  }
  return hash.toString(16).padStart(8, "0");
}

// Per group of the settings that travel with the job (named as the job file's open notice
// names them), one fingerprint of its keys and values; member order does not count.
function settingsFingerprints(settings) {
  const groups = new Map();
  for (const key of Object.keys(settings ?? {}).sort()) {
    if (isLocalSetting(key)) continue;
    const name = settingName(key);
    if (!groups.has(name)) groups.set(name, []);
    groups.get(name).push([key, settings[key]]);
  }
  const result = {};
  for (const [name, entries] of groups) result[name] = fingerprint(JSON.stringify(entries));
  return result;
}

// What a package is built from, part by part. Blank rows (at most a material) make no pieces,
// so they do not count.
export function buildBasis(state) {
  const rows = Array.isArray(state.rows) ? state.rows.filter(rowHasRealData) : [];
  return {
    rows: fingerprint(JSON.stringify(rows)),
    job: fingerprint(JSON.stringify(state.job ?? {})),
    settings: settingsFingerprints(state.settings),
  };
}

// The record a new package keeps: when it was built and from what.
export function buildRecord(state, clock) {
  return { builtAt: clock.now().toISOString(), basis: buildBasis(state) };
}

const settingPhrases = Object.freeze({
  materials: "the materials",
  units: "the units",
  "default material": "the default material",
  "default sheet": "the default sheet size",
});

function settingPhrase(name) {
  return settingPhrases[name] ?? `the ${name} settings`;
}

// What changed since the package was built, as phrases in a fixed order ("the cut list", "the
// job details", "the sheet layouts settings"); null when the package keeps no basis (built
// before packages kept one).
export function packageChanges(generated, state) {
  const then = generated?.basis;
  if (!then || typeof then !== "object") return null;
  const now = buildBasis(state);
  const changes = [];
  if (then.rows !== now.rows) changes.push("the cut list");
  if (then.job !== now.job) changes.push("the job details");
  const before = then.settings ?? {};
  const names = [...new Set([...Object.keys(now.settings), ...Object.keys(before)])];
  for (const name of names.sort()) {
    if (before[name] !== now.settings[name]) changes.push(settingPhrase(name));
  }
  return changes;
}

// { kind: "none" } without a package; { kind: "current", builtAt } when the stored package is
// what the job builds now (`matches`); else { kind: "stale", builtAt, changes }.
export function packageState(state, { present, matches }) {
  if (!present) return { kind: "none" };
  const builtAt = typeof state.generated?.builtAt === "string" ? state.generated.builtAt : null;
  if (matches) return { kind: "current", builtAt };
  return { kind: "stale", builtAt, changes: packageChanges(state.generated, state) };
}

function two(number) {
  return String(number).padStart(2, "0");
}

// A build's time as the screen, the labels and the diagram pages show it, in local time:
// "2027-01-04 15:42:05"; "" for a time that does not read.
export function buildTimeText(iso) {
  const date = new Date(typeof iso === "string" ? iso : NaN);
  if (Number.isNaN(date.getTime())) return "";
  const day = `${date.getFullYear()}-${two(date.getMonth() + 1)}-${two(date.getDate())}`;
  return `${day} ${two(date.getHours())}:${two(date.getMinutes())}:${two(date.getSeconds())}`;
}

// "Built 2027-01-04 15:42:05", printed on labels and diagram pages; "" for a package that kept
// no time.
export function buildStamp(generated) {
  const time = buildTimeText(generated?.builtAt);
  return time === "" ? "" : `Built ${time}`;
}

function listText(items) {
  if (items.length <= 1) return items.join("");
  return `${items.slice(0, -1).join(", ")} and ${items.at(-1)}`;
}

function capitalised(text) {
  return text.charAt(0).toUpperCase() + text.slice(1);
}

// What the package screen says about the state: its heading, the caption under it and the
// line that tells the state ("" when the caption says it all).
export function stateWords(state, doc) {
  if (state.kind === "none") return { heading: READY_HEADING, caption: FIRST_CAPTION, line: "" };
  const time = buildTimeText(state.builtAt);
  if (state.kind === "current") {
    return {
      heading: READY_HEADING,
      caption: `${packageCustomer(doc)} - ${packageJobName(doc)} is ready.`,
      line: time === "" ? "" : `Built ${time} from the cut list and settings as they are now.`,
    };
  }
  return { heading: STALE_HEADING, caption: "", line: staleLine(state.changes, time) };
}

function staleLine(changes, time) {
  const when = time === "" ? "" : ` on ${time}`;
  const regenerate = "Regenerate to include the changes.";
  if (!changes || changes.length === 0) {
    return `This package no longer matches the job${time === "" ? "" : ` (built ${time})`}. ${regenerate}`;
  }
  return `${capitalised(listText(changes))} changed since this package was built${when}. ${regenerate}`;
}
