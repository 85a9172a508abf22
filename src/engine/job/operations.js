// The operations that start a job: a new blank job, and taking the job screen's fields.
import { seedBlankRows } from "../cut-list.js";
import { rowHasRealData } from "../row-record.js";
import { sheetTextReading } from "../length-reading.js";
import { textOf } from "../values.js";
import { systemClock, todayDate } from "./clock.js";
import { BLANK_ROW_COUNT, currentDefaultMaterial, emptyPackage, emptyPartJob } from "./defaults.js";
import { addRecentJob } from "./recent-jobs.js";

// Gives every row without real data the current default material.
export function applyJobMaterialToBlankRows(state) {
  const material = currentDefaultMaterial(state);
  for (const row of state.rows) {
    if (!rowHasRealData(row)) row.material = material;
  }
}

export function newJob(state, clock = systemClock) {
  const settings = state.settings;
  state.job = {
    customer: "",
    name: "",
    material: settings.defaultMaterial,
    sheet: settings.defaultSheet,
    user: settings.defaultUser,
    date: todayDate(clock),
  };
  seedBlankRows(state, BLANK_ROW_COUNT);
  state.generated = emptyPackage();
  state.partJob = emptyPartJob();
  return { notice: "New blank job started.", page: "job" };
}

function trimmed(value) {
  return textOf(value).trim();
}

// A sheet size typed into the job screen that does not read as one, as the refusal says it, or
// "". The size the job already holds is taken as it is, whatever it says.
function sheetRefusal(state, sheet) {
  if (sheet === "" || sheet === trimmed(state.job.sheet)) return "";
  const reading = sheetTextReading(sheet, state.settings);
  return reading.ok ? "" : `${reading.note} The job's sheet size was not changed.`;
}

// Takes the job screen's fields ({customer, name, material, sheet, user, date}) into the
// header. Without customer or job name, or with a sheet size that does not read, it stops
// with the notice (the other fields stay taken).
export function startBuilding(state, fields, clock = systemClock) {
  const settings = state.settings;
  const job = state.job;
  const refusal = sheetRefusal(state, trimmed(fields.sheet));
  job.customer = trimmed(fields.customer);
  job.name = trimmed(fields.name);
  job.material = fields.material ?? job.material;
  if (refusal === "") job.sheet = trimmed(fields.sheet) || settings.defaultSheet;
  job.user = trimmed(fields.user) || settings.defaultUser;
  job.date = trimmed(fields.date) || todayDate(clock);
  if (refusal !== "") return { ok: false, notice: refusal };
  if (job.customer === "" || job.name === "") {
    return { ok: false, notice: "Enter both Customer and Job Name before starting." };
  }
  applyJobMaterialToBlankRows(state);
  addRecentJob(state, clock);
  return { ok: true, page: "production" };
}

// The job a replacement takes away, as a notice names it ("the job "Acme - Kitchen" and its
// 2 rows"), or "" when its cut list has no rows and there is nothing to bring back.
export function replacedJobText(state) {
  const rows = (Array.isArray(state?.rows) ? state.rows : []).filter(rowHasRealData).length;
  if (rows === 0) return "";
  const customer = textOf(state.job?.customer).trim();
  const name = textOf(state.job?.name).trim();
  const job =
    customer || name
      ? `the job "${[customer, name].filter(Boolean).join(" - ")}"`
      : "the previous job";
  return `${job} and its ${rows === 1 ? "1 row" : `${rows} rows`}`;
}

// The notice of a replacement that took a job with rows away says how to bring it back.
export function replacedJobNotice(notice, replaced) {
  return replaced === "" ? notice : `${notice} Ctrl+Z brings back ${replaced}.`;
}

// The job screen's line over an open job ("Editing Smith Kitchen · 40 rows"), or "" when the
// job has no name, customer or rows yet and the screen starts it afresh.
export function editingJobText(state) {
  const rows = (Array.isArray(state?.rows) ? state.rows : []).filter(rowHasRealData).length;
  const name = textOf(state?.job?.name).trim() || textOf(state?.job?.customer).trim();
  if (name === "" && rows === 0) return "";
  const count = rows === 1 ? "1 row" : `${rows} rows`;
  return `Editing ${name || "the open job"} · ${count}`;
}
