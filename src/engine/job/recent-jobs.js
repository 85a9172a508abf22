// The recent-jobs list of the home screen.
import { pieceCount } from "../cut-list.js";
import { localeShortDate, systemClock } from "./clock.js";

export const RECENT_JOB_LIMIT = 6;

export function recentJobLabel(job) {
  return `${job?.customer ?? ""} - ${job?.name ?? ""}`;
}

// Puts the current job first in the recent jobs, one entry per label, at most six.
export function addRecentJob(state, clock = systemClock) {
  const label = recentJobLabel(state.job);
  const others = (Array.isArray(state.recentJobs) ? state.recentJobs : []).filter(
    (entry) => entry?.label !== label,
  );
  const entry = { label, date: localeShortDate(clock), pieces: pieceCount(state) };
  state.recentJobs = [entry, ...others].slice(0, RECENT_JOB_LIMIT);
  return entry;
}
