// The operations that start, open and save a job, as the screens run them: the engine changes
// the job document, and each operation ends in one change that persists and redraws.
import {
  JOB_FILE_OPEN_FAILED,
  openJobFile,
  saveJobFile as jobFile,
} from "../engine/job/job-file.js";
import * as operations from "../engine/job/operations.js";
import { loadSampleJob as loadSample } from "../engine/job/sample-job.js";
import { chooseTextFile } from "../adapters/downloads.js";
import { downloadText } from "./delivery.js";
import { readJobFields } from "./job-view.js";
import { toast } from "./notices.js";
import { keepJobMembers, membersReplacedByFile } from "../engine/job/job-swap.js";
import { jobReplaced } from "./grid/grid.js";
import { change, commit, jobDocument, replaceDocument } from "./store.js";

// What starting or loading a job replaces, the screen shown included.
const jobTopics = ["job", "rows", "recent", "generated", "library", "page"];

// Replaces the job without asking: one undo (Ctrl+Z) puts the job it replaces back whole, and
// the notice says so when that job had rows. `members` are the document members `replace`
// puts in place; it answers the notice of the replacement.
function replaceJob(members, replace) {
  const doc = jobDocument();
  const replaced = operations.replacedJobText(doc);
  jobReplaced(keepJobMembers(doc, members));
  const notice = replace();
  toast(operations.replacedJobNotice(notice, replaced));
}

// Runs an engine operation that answers with the screen to show next, and shows it.
function startWith(operation) {
  return change(jobTopics, (doc) => {
    const result = operation(doc);
    doc.activePage = result.page;
    return result;
  });
}

export function newJob() {
  replaceJob(["job", "rows", "generated", "partJob"], () => startWith(operations.newJob).notice);
}

export function startBuilding() {
  const doc = jobDocument();
  const result = operations.startBuilding(doc, readJobFields());
  if (!result.ok) {
    // The fields already taken stay in the header, and the screen keeps what was typed:
    // nothing is redrawn.
    commit([]);
    toast(result.notice);
    return;
  }
  doc.activePage = result.page;
  commit(jobTopics);
}

export function loadSampleJob() {
  replaceJob(["job", "rows", "generated"], () => startWith(loadSample).notice);
}

export function saveJobFile() {
  const { fileName, text } = change("recent", (doc) => jobFile(doc));
  return downloadText(fileName, text);
}

// Replaces the job document with a chosen job file; a file that cannot be read or applied
// leaves the document in use exactly as it was.
export async function importJobClick() {
  let chosen;
  try {
    chosen = await chooseTextFile(".json,application/json");
  } catch (error) {
    console.warn("Job file could not be read.", error);
    toast(JOB_FILE_OPEN_FAILED);
    return;
  }
  if (!chosen) return;
  const result = openJobFile(chosen.text, jobDocument());
  if (!result.ok) {
    toast(result.notice);
    return;
  }
  replaceJob(membersReplacedByFile(jobDocument(), result.state), () => {
    result.state.activePage = result.page;
    replaceDocument(result.state);
    return result.notice;
  });
}
