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
import { clearGridHistory, resetActiveCell } from "./grid/grid.js";
import { change, commit, jobDocument, replaceDocument } from "./store.js";

// A cut list with rows is replaced only when the user says so.
function mayReplaceJob() {
  const question = operations.replaceJobQuestion(jobDocument());
  return question === "" || window.confirm(question);
}

// What starting or loading a job replaces, the screen shown included.
const jobTopics = ["job", "rows", "recent", "generated", "library", "page"];

// Runs an engine operation that answers with the screen to show next, and shows it.
function startWith(operation) {
  return change(jobTopics, (doc) => {
    const result = operation(doc);
    doc.activePage = result.page;
    return result;
  });
}

export function newJob() {
  if (!mayReplaceJob()) return;
  resetActiveCell();
  toast(startWith(operations.newJob).notice);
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
  if (!mayReplaceJob()) return;
  clearGridHistory();
  toast(startWith(loadSample).notice);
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
  const result = openJobFile(chosen.text);
  if (!result.ok) {
    toast(result.notice);
    return;
  }
  if (!mayReplaceJob()) return;
  resetActiveCell();
  result.state.activePage = result.page;
  replaceDocument(result.state);
  toast(result.notice);
}
