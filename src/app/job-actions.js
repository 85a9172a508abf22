// The operations that start, open and save a job, as the screens run them: the engine changes
// the job document, and each operation ends in one change that persists and redraws.
import {
  JOB_FILE_OPEN_FAILED,
  openJobFile,
  saveJobFile as jobFile,
} from "../engine/job/job-file.js";
import * as operations from "../engine/job/operations.js";
import {
  jobFileGoneNotice,
  recentJobLabel,
  recentJobOpening,
  rememberJobFile,
} from "../engine/job/recent-jobs.js";
import { loadSampleJob as loadSample } from "../engine/job/sample-job.js";
import { chooseTextFile } from "../adapters/downloads.js";
import { bridgeAvailable, invoke } from "../adapters/bridge.js";
import { downloadText } from "./delivery.js";
import { readJobFields } from "./job-view.js";
import { toast } from "./notices.js";
import { keepJobMembers, membersReplacedByFile } from "../engine/job/job-swap.js";
import { jobReplaced } from "./grid/grid.js";
import { go } from "./shell.js";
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

// A job file saved into the output folder is named on its recent job, which then opens it.
export async function saveJobFile() {
  const label = recentJobLabel(jobDocument().job);
  const { fileName, text } = change("recent", (doc) => jobFile(doc));
  const savedPath = await downloadText(fileName, text);
  if (savedPath) change("recent", (doc) => rememberJobFile(doc, label, savedPath));
  return savedPath;
}

// Opens a job file's text in the job document's place; a file that cannot be applied leaves
// the document in use exactly as it was.
function openJobText(text) {
  const result = openJobFile(text, jobDocument());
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

// A recent job on Home: the job in use shows its cut list; another opens from its job file as
// Open Job File opens one (one undo puts the job in use back). A file that is gone is named and
// nothing changes; a job whose file the page does not know is chosen with Open Job File.
export async function openRecentJob(index) {
  const opening = recentJobOpening(jobDocument(), index);
  if (opening === null) return;
  if (opening.open === "current") {
    go("production");
    return;
  }
  if (opening.open === "choose" || !bridgeAvailable()) {
    await importJobClick();
    return;
  }
  let text;
  try {
    text = await invoke("read_job_file", { path: opening.path });
  } catch (error) {
    console.warn("A recent job's file could not be read.", error);
    toast(`${JOB_FILE_OPEN_FAILED} ${error}`);
    return;
  }
  if (typeof text !== "string") {
    toast(jobFileGoneNotice(opening.label, opening.path));
    return;
  }
  openJobText(text);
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
  openJobText(chosen.text);
}
