// Which settings belong to this computer and which travel with a job. A job file carries every
// setting of the computer that saved it; opening it takes the job and the settings that decide
// its outputs, and keeps what only makes sense on this computer: where files go, who works
// here, how the window looks and whether setup was done.

// Each settings key with where it belongs and the name the open notice gives it. Keys not named
// here (from a newer version, or added by hand) travel with the job, as they always did.
const computer = (name) => Object.freeze({ local: true, name });
const job = (name) => Object.freeze({ local: false, name });

export const settingHomes = Object.freeze({
  companyName: computer("company name"),
  setupComplete: computer("first-run setup"),
  defaultMaterial: job("default material"),
  defaultSheet: job("default sheet"),
  defaultUser: computer("user name"),
  outputFolder: computer("output folder"),
  saveEachBuild: computer("output folder"),
  theme: computer("appearance"),
  accent: computer("appearance"),
  accent2: computer("appearance"),
  fontScale: computer("appearance"),
  denseGrid: computer("appearance"),
  units: job("units"),
  fractionInput: job("size reading"),
  autoDoorEdges: job("edge presets"),
  autoShelfFront: job("edge presets"),
  groupDxfByMaterial: job("DXF output"),
  includeDxfText: job("DXF output"),
  dxfLabelPreset: job("DXF output"),
  dxfLabelMin: job("DXF output"),
  dxfLabelMax: job("DXF output"),
  dxfLabelLineSpacing: job("DXF output"),
  dxfSpacing: job("DXF output"),
  partsPerRow: job("DXF output"),
  dxfForCam: job("DXF output"),
  sheetLayouts: job("sheet layouts"),
  layoutCuts: job("sheet layouts"),
  layoutStages: job("sheet layouts"),
  layoutFirstCut: job("sheet layouts"),
  layoutSpacing: job("sheet layouts"),
  layoutMargin: job("sheet layouts"),
  layoutRotation: job("sheet layouts"),
  drawSheetOutline: job("sheet layouts"),
  drawSheetOutlineForCam: job("sheet layouts"),
  labelFormat: job("labels"),
  includeNotesOnLabels: job("labels"),
  labelStock: job("labels"),
  groupByCabinet: job("cabinets"),
  labelOrder: job("labels"),
  firstPartNumber: job("labels"),
  welcomeMessages: computer("assistant messages"),
  dailyQuotes: computer("assistant messages"),
  showBusinessMessages: computer("assistant messages"),
  showScriptureMessages: computer("assistant messages"),
  assistantMode: computer("assistant messages"),
  quotes: computer("assistant messages"),
  materials: job("materials"),
  // Follows the Part Library it reads, which is this computer's.
  prepareDrawings: computer("Part Library drawings"),
  nestOnSheets: job("Part Library nesting"),
  nestRotation: job("Part Library nesting"),
});

// Document members that are this computer's: the screen shown, the jobs worked on here and the
// Part Library, whose entries name copies kept in this computer's library folder.
export const computerMembers = Object.freeze(["activePage", "recentJobs", "partLibrary"]);

export function isLocalSetting(key) {
  return Object.prototype.hasOwnProperty.call(settingHomes, key) && settingHomes[key].local;
}

// The name a setting goes by in notices ("sheet layouts"); "other" for a key the table lacks.
export function settingName(key) {
  return Object.prototype.hasOwnProperty.call(settingHomes, key) ? settingHomes[key].name : "other";
}

function same(a, b) {
  return JSON.stringify(a) === JSON.stringify(b);
}

function has(record, key) {
  return Object.prototype.hasOwnProperty.call(record, key);
}

// The names of `keys` once each, in table order, keys the table does not name last.
function namesOf(keys) {
  const order = Object.keys(settingHomes);
  const rank = (key) => (order.includes(key) ? order.indexOf(key) : order.length);
  return [...new Set([...keys].sort((a, b) => rank(a) - rank(b)).map(settingName))];
}

function copy(value) {
  return value === undefined ? undefined : JSON.parse(JSON.stringify(value));
}

// Puts this computer's settings and members from `current` into `opened` (a document built
// from a job file whose own settings record was `fileSettings`). Answers what the job brought
// that differs from this computer's (`came`) and which of this computer's settings stayed
// although the file held others (`kept`), each as the notice's names, in table order.
export function keepComputerSettings(opened, current, fileSettings) {
  const mine = current.settings;
  const theirs = opened.settings;
  const keys = [...new Set([...Object.keys(theirs), ...Object.keys(mine)])];
  const came = keys.filter((key) => !isLocalSetting(key) && !same(theirs[key], mine[key]));
  const kept = keys.filter(
    (key) => isLocalSetting(key) && has(fileSettings, key) && !same(fileSettings[key], mine[key]),
  );
  for (const key of keys) {
    if (!isLocalSetting(key)) continue;
    if (has(mine, key)) theirs[key] = copy(mine[key]);
    else delete theirs[key];
  }
  for (const member of computerMembers) {
    if (has(current, member)) opened[member] = copy(current[member]);
  }
  return { came: namesOf(came), kept: namesOf(kept).filter((name) => name !== "first-run setup") };
}

function listText(names) {
  if (names.length <= 1) return names.join("");
  return `${names.slice(0, -1).join(", ")} and ${names.at(-1)}`;
}

// "Job file opened." followed by what came with the job and what this computer kept.
export function openedNotice({ came, kept }) {
  const parts = ["Job file opened."];
  parts.push(
    came.length > 0
      ? `Its ${listText(came)} settings came with it.`
      : "Its output settings match this computer's.",
  );
  if (kept.length > 0) parts.push(`This computer's ${listText(kept)} stayed.`);
  return parts.join(" ");
}
