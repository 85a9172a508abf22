// The job file: writing the whole document as a file, and opening one as a new document.
import { DEFAULT_CUSTOMER, DEFAULT_JOB_FILE_NAME } from "../names.js";
import { fileSafe, orDefault } from "../values.js";
import { systemClock } from "./clock.js";
import {
  defaults,
  documentMembers,
  jobHeaderMembers,
  settingsKeys,
  storedSettingsDefaults,
} from "./defaults.js";
import { isPlainObject, overlay, setMember, settleShapes } from "./document-shape.js";
import { keepComputerSettings, openedNotice } from "./local-settings.js";
import { addRecentJob } from "./recent-jobs.js";

export const JOB_FILE_OPEN_FAILED = "That job file could not be opened.";

export function jobFileName(state) {
  const customer = fileSafe(orDefault(state.job?.customer, DEFAULT_CUSTOMER));
  const name = fileSafe(orDefault(state.job?.name, DEFAULT_JOB_FILE_NAME));
  return `${customer} - ${name}.json`;
}

function ordered(record, names) {
  const result = {};
  for (const key of names) {
    if (Object.prototype.hasOwnProperty.call(record, key)) setMember(result, key, record[key]);
  }
  for (const key of Object.keys(record)) {
    if (!names.includes(key)) setMember(result, key, record[key]);
  }
  return result;
}

// The job file: the whole document, two-space JSON, named members first in their order.
export function jobFileText(state) {
  const doc = ordered(state, documentMembers);
  if (isPlainObject(doc.settings)) doc.settings = ordered(doc.settings, settingsKeys);
  return JSON.stringify(doc, null, 2);
}

// "Save Job": records the recent job, then gives the file's name and text.
export function saveJobFile(state, clock = systemClock) {
  addRecentJob(state, clock);
  return { fileName: jobFileName(state), text: jobFileText(state) };
}

function refusal() {
  return { ok: false, notice: JOB_FILE_OPEN_FAILED };
}

// Opens a job file's text as a new document. The current document is never touched: on
// success the caller makes `state` the job document; on refusal it keeps the one in use. Given
// the document in use (`current`), the new one keeps this computer's settings and members
// from it, and the notice says which settings came with the job.
export function openJobFile(text, current = null) {
  let file;
  try {
    file = JSON.parse(String(text));
  } catch {
    return refusal();
  }
  if (!isPlainObject(file)) return refusal();
  if ("rows" in file && !Array.isArray(file.rows)) return refusal();
  if ("job" in file && !isPlainObject(file.job)) return refusal();
  if ("settings" in file && !isPlainObject(file.settings)) return refusal();
  const fileSettings = file.settings ?? {};
  for (const key of ["materials", "quotes"]) {
    if (key in fileSettings && !Array.isArray(fileSettings[key])) return refusal();
  }
  const doc = overlay(defaults(), file);
  // A metric job's missing settings take the metric defaults.
  doc.settings = overlay(storedSettingsDefaults(fileSettings), fileSettings);
  // The file's header replaces the default one whole; members it lacks read as empty text.
  for (const key of jobHeaderMembers) {
    if (!(key in doc.job)) doc.job[key] = "";
  }
  if (!("rows" in file)) doc.rows = [];
  const notice = current
    ? openedNotice(keepComputerSettings(doc, current, fileSettings))
    : "Job file opened.";
  settleShapes(doc);
  return { ok: true, state: doc, notice, page: "production" };
}
