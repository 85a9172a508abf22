// The job document: its defaults, restoring and persisting it, the operations that start a
// job, the recent-jobs list, and the job file (writing and opening).
import { BLANK_ROW_COUNT, expandedRows, seedBlankRows, topUpRows } from "./cut-list.js";
import { currentDefaultMaterial } from "./default-material.js";
import { defaultQuotes } from "./messages.js";
import { columns, rowHasRealData, rowWithMaterial } from "./row-record.js";
import { fileSafe, orDefault } from "./values.js";

export { currentDefaultMaterial } from "./default-material.js";
export { rowHasRealData } from "./row-record.js";

export const STORAGE_KEY = "kerfwise-v07";
export const RECENT_JOB_LIMIT = 6;
export const JOB_FILE_OPEN_FAILED = "That job file could not be opened.";

export const pageIds = Object.freeze([
  "home",
  "job",
  "production",
  "parts",
  "package",
  "settings",
  "help",
]);

// All dates go through one clock so that tests can fix "today".
export const systemClock = Object.freeze({
  now: () => new Date(),
  shortDate: (date) => date.toLocaleDateString(),
});

function two(number) {
  return String(number).padStart(2, "0");
}

// Today's local date as MM/DD/YYYY.
export function todayDate(clock = systemClock) {
  const date = clock.now();
  return `${two(date.getMonth() + 1)}/${two(date.getDate())}/${date.getFullYear()}`;
}

// Today's date in the user's locale short-date form.
export function localeShortDate(clock = systemClock) {
  return clock.shortDate(clock.now());
}

export function defaultMaterials() {
  return ["White Melamine", "Maple Plywood", "Rift White Oak", "MDF"].map((name) => ({
    name,
    width: 49,
    length: 97,
  }));
}

export function defaultSettings() {
  return {
    companyName: "Your Company",
    setupComplete: false,
    defaultMaterial: "White Melamine",
    defaultSheet: "49 x 97",
    defaultUser: "User",
    outputFolder: "",
    theme: "Kerfwise Blue",
    accent: "#2563eb",
    accent2: "#0f766e",
    fontScale: 1,
    denseGrid: true,
    autoDoorEdges: true,
    autoShelfFront: true,
    groupDxfByMaterial: true,
    includeDxfText: true,
    dxfLabelPreset: "Shop Sheet Large",
    dxfLabelMin: 0.22,
    dxfLabelMax: 1.25,
    dxfLabelLineSpacing: 1.65,
    dxfSpacing: 2,
    partsPerRow: 14,
    labelFormat: "width x length",
    includeNotesOnLabels: true,
    welcomeMessages: true,
    dailyQuotes: true,
    showBusinessMessages: true,
    showScriptureMessages: true,
    assistantMode: "Standard",
    quotes: defaultQuotes(),
    materials: defaultMaterials(),
  };
}

export const jobHeaderMembers = Object.freeze([
  "customer",
  "name",
  "material",
  "sheet",
  "user",
  "date",
]);

export function defaultJobHeader() {
  return {
    customer: "",
    name: "",
    material: "White Melamine",
    sheet: "49 x 97",
    user: "",
    date: "",
  };
}

export function emptyPackage() {
  return { dxf: {}, labels: "", report: "" };
}

export function emptyPartJob() {
  return { quantities: {} };
}

// A fresh copy of the default job document, members in their file order.
export function defaults() {
  return {
    activePage: "home",
    job: defaultJobHeader(),
    recentJobs: [],
    rows: Array.from({ length: BLANK_ROW_COUNT }, () => rowWithMaterial("White Melamine")),
    generated: emptyPackage(),
    partLibrary: [],
    partJob: emptyPartJob(),
    settings: defaultSettings(),
  };
}

export const documentMembers = Object.freeze(Object.keys(defaults()));
export const settingsKeys = Object.freeze(Object.keys(defaultSettings()));

function isPlainObject(value) {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

function deepCopy(value) {
  return value === undefined ? undefined : JSON.parse(JSON.stringify(value));
}

// Sets an own member even when its name is "__proto__", as JSON.parse would.
function setMember(target, key, value) {
  Object.defineProperty(target, key, {
    value,
    writable: true,
    enumerable: true,
    configurable: true,
  });
}

// Lays the source's members over a copy of the base, key by key: known keys keep the base's
// order, unknown keys follow in the source's order.
function overlay(base, source) {
  const result = base;
  for (const key of Object.keys(source)) setMember(result, key, deepCopy(source[key]));
  return result;
}

export function freshDocument(clock = systemClock) {
  const doc = defaults();
  doc.job.date = localeShortDate(clock);
  return doc;
}

// Shapes that the rest of the page relies on; a member of another shape is put right.
function settleShapes(doc) {
  if (!Array.isArray(doc.rows)) doc.rows = [];
  const material = currentDefaultMaterial(doc);
  doc.rows = doc.rows.map((row) => (isPlainObject(row) ? row : rowWithMaterial(material)));
  // A row saved without some cells (by hand, or by an older version) reads them as empty.
  for (const row of doc.rows) {
    for (const key of columns) {
      if (row[key] === undefined || row[key] === null) row[key] = "";
    }
  }
  if (!Array.isArray(doc.partLibrary)) doc.partLibrary = [];
  if (!isPlainObject(doc.partJob)) doc.partJob = emptyPartJob();
  if (!isPlainObject(doc.partJob.quantities)) doc.partJob.quantities = {};
  if (!Array.isArray(doc.recentJobs)) doc.recentJobs = [];
  if (!isPlainObject(doc.generated)) doc.generated = emptyPackage();
  if (!isPlainObject(doc.generated.dxf)) doc.generated.dxf = {};
  topUpRows(doc, BLANK_ROW_COUNT);
  return doc;
}

// The document restored from a stored record (already parsed).
export function restoreDocument(stored) {
  const doc = overlay(defaults(), stored);
  const settings = overlay(
    defaultSettings(),
    isPlainObject(stored.settings) ? stored.settings : {},
  );
  if (!Array.isArray(settings.materials)) settings.materials = defaultMaterials();
  if (!Array.isArray(settings.quotes)) settings.quotes = defaultQuotes();
  doc.settings = settings;
  doc.job = overlay(defaultJobHeader(), isPlainObject(stored.job) ? stored.job : {});
  if (!Array.isArray(stored.rows)) doc.rows = [];
  return settleShapes(doc);
}

// The job document from the local store, or a fresh one when there is none to restore.
export function loadState(storage, clock = systemClock) {
  let stored;
  try {
    const text = storage.getItem(STORAGE_KEY);
    if (text === null || text === undefined) return freshDocument(clock);
    stored = JSON.parse(text);
  } catch {
    return freshDocument(clock);
  }
  if (!isPlainObject(stored)) return freshDocument(clock);
  return restoreDocument(stored);
}

// Writes the whole document as compact JSON. Returns false when the store refused the write
// (for example when it is full), so the caller can tell the user; nothing is thrown.
export function persist(state, storage) {
  try {
    storage.setItem(STORAGE_KEY, JSON.stringify(state));
    return true;
  } catch {
    return false;
  }
}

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
  return value === undefined || value === null ? "" : String(value).trim();
}

// Takes the job screen's fields ({customer, name, material, sheet, user, date}) into the
// header. Without customer or job name it stops with the notice (the fields stay taken).
export function startBuilding(state, fields, clock = systemClock) {
  const settings = state.settings;
  const job = state.job;
  job.customer = trimmed(fields.customer);
  job.name = trimmed(fields.name);
  job.material = fields.material ?? job.material;
  job.sheet = trimmed(fields.sheet) || settings.defaultSheet;
  job.user = trimmed(fields.user) || settings.defaultUser;
  job.date = trimmed(fields.date) || todayDate(clock);
  if (job.customer === "" || job.name === "") {
    return { ok: false, notice: "Enter both Customer and Job Name before starting." };
  }
  applyJobMaterialToBlankRows(state);
  addRecentJob(state, clock);
  return { ok: true, page: "production" };
}

export function recentJobLabel(job) {
  return `${job?.customer ?? ""} - ${job?.name ?? ""}`;
}

// Puts the current job first in the recent jobs, one entry per label, at most six.
export function addRecentJob(state, clock = systemClock) {
  const label = recentJobLabel(state.job);
  const others = (Array.isArray(state.recentJobs) ? state.recentJobs : []).filter(
    (entry) => entry?.label !== label,
  );
  const entry = { label, date: localeShortDate(clock), pieces: expandedRows(state).length };
  state.recentJobs = [entry, ...others].slice(0, RECENT_JOB_LIMIT);
  return entry;
}

export function sampleRows() {
  const row = (part, material, type, qty, width, length, edges, notes) => {
    const [front, back, left, right] = edges;
    return { part, material, type, qty, width, length, front, back, left, right, notes };
  };
  return [
    row(
      "Upper Door",
      "White Melamine",
      "Door",
      "4",
      "14.75",
      "30",
      ["X", "X", "X", "X"],
      "Label face side",
    ),
    row(
      "Base Shelf",
      "White Melamine",
      "Shelf",
      "6",
      "22.5",
      "34.5",
      ["X", "", "", ""],
      "Front band only",
    ),
    row(
      "End Panel",
      "Maple Plywood",
      "Panel",
      "2",
      "24",
      "34.5",
      ["", "", "", ""],
      "Visible outside",
    ),
    row("Toe Kick", "MDF", "Part", "3", "4.5", "96", ["", "", "", ""], "Paint grade"),
  ];
}

// Replaces the job header and the cut list with the sample job.
export function loadSampleJob(state, clock = systemClock) {
  state.job = {
    customer: "Sample Cabinet Shop",
    name: "Smith Kitchen",
    material: "White Melamine",
    sheet: "49 x 97",
    user: state.settings.defaultUser,
    date: todayDate(clock),
  };
  state.rows = sampleRows();
  topUpRows(state, BLANK_ROW_COUNT);
  addRecentJob(state, clock);
  return { notice: "Sample job loaded.", page: "production" };
}

export function jobFileName(state) {
  const customer = fileSafe(orDefault(state.job?.customer, "Customer"));
  const name = fileSafe(orDefault(state.job?.name, "Kerfwise Job"));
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
// success the caller makes `state` the job document; on refusal it keeps the one in use.
export function openJobFile(text) {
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
  doc.settings = overlay(defaultSettings(), fileSettings);
  // The file's header replaces the default one whole; members it lacks read as empty text.
  for (const key of jobHeaderMembers) {
    if (!(key in doc.job)) doc.job[key] = "";
  }
  if (!("rows" in file)) doc.rows = [];
  settleShapes(doc);
  return { ok: true, state: doc, notice: "Job file opened.", page: "production" };
}
