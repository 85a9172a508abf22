// The recent-jobs list of the home screen, and what opening one of its jobs does.
import { pieceCount } from "../cut-list.js";
import { localeShortDate, systemClock } from "./clock.js";

export const RECENT_JOB_LIMIT = 6;

export function recentJobLabel(job) {
  return `${job?.customer ?? ""} - ${job?.name ?? ""}`;
}

const entriesOf = (state) => (Array.isArray(state.recentJobs) ? state.recentJobs : []);
const knownFile = (entry) =>
  typeof entry?.file === "string" && entry.file !== "" ? entry.file : "";

// Puts the current job first in the recent jobs, one entry per label, at most six. The entry
// keeps the job file its earlier entry named.
export function addRecentJob(state, clock = systemClock) {
  const label = recentJobLabel(state.job);
  const earlier = entriesOf(state).find((entry) => entry?.label === label);
  const others = entriesOf(state).filter((entry) => entry?.label !== label);
  const entry = { label, date: localeShortDate(clock), pieces: pieceCount(state) };
  if (knownFile(earlier)) entry.file = knownFile(earlier);
  state.recentJobs = [entry, ...others].slice(0, RECENT_JOB_LIMIT);
  return entry;
}

// The job file of the recent job `label` was saved at `path`: opening that job reads it.
export function rememberJobFile(state, label, path) {
  const entry = entriesOf(state).find((candidate) => candidate?.label === label);
  if (entry) entry.file = path;
}

// What opening the recent job at `index` does: { open: "current" } when it is the job in use
// (its cut list is shown), { open: "file", label, path } when the page knows its job file,
// { open: "choose", label } when it must be chosen as with Open Job File; null for no entry.
export function recentJobOpening(state, index) {
  const entry = entriesOf(state)[index];
  if (!entry || typeof entry.label !== "string") return null;
  if (entry.label === recentJobLabel(state.job)) return { open: "current" };
  const path = knownFile(entry);
  return path ? { open: "file", label: entry.label, path } : { open: "choose", label: entry.label };
}

export function jobFileGoneNotice(label, path) {
  return `The job file of ${label} is no longer at ${path}: it was moved or deleted. Nothing was changed; Open Job File opens it from where it is now.`;
}
