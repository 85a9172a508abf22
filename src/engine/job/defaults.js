// The defaults of a job document: the shop's starting materials and sheet size, the settings,
// the job header and the whole document a first run starts from.
import { defaultQuotes } from "../messages.js";
import { rowWithMaterial } from "../row-record.js";
import { INCHES, defaultSheets, jobUnits, lengthSettings, sheetText } from "../units.js";
import { textOf } from "../values.js";
import { localeShortDate, systemClock } from "./clock.js";

export const DEFAULT_MATERIAL = "White Melamine";
export const DEFAULT_SHEET = defaultSheets.in;
export const DEFAULT_SHEET_TEXT = sheetText(DEFAULT_SHEET);
export const BLANK_ROW_COUNT = 28;

// The full sheet a material takes when none is given, in the units of `settings`.
export function defaultSheetOf(settings) {
  return defaultSheets[jobUnits(settings)];
}

export function defaultSheetTextOf(settings) {
  return sheetText(defaultSheetOf(settings));
}

// The starting materials, on full sheets in the given units.
export function defaultMaterials(units = INCHES) {
  const sheet = defaultSheets[jobUnits({ units })];
  return [DEFAULT_MATERIAL, "Maple Plywood", "Rift White Oak", "MDF"].map((name) => ({
    name,
    ...sheet,
  }));
}

// The default settings; in millimetres ("mm") the sheets and every length setting take their
// metric defaults.
export function defaultSettings(units = INCHES) {
  const settings = inchSettings();
  if (jobUnits({ units }) === INCHES) return settings;
  settings.units = "mm";
  settings.defaultSheet = sheetText(defaultSheets.mm);
  settings.materials = defaultMaterials("mm");
  for (const entry of lengthSettings) {
    if (Object.prototype.hasOwnProperty.call(settings, entry.key)) settings[entry.key] = entry.mm;
  }
  return settings;
}

function inchSettings() {
  return {
    companyName: "Your Company",
    setupComplete: false,
    defaultMaterial: DEFAULT_MATERIAL,
    defaultSheet: DEFAULT_SHEET_TEXT,
    defaultUser: "User",
    outputFolder: "",
    // On: "Build CNC Files" and "Regenerate" write the package into the output folder.
    saveEachBuild: true,
    theme: "Kerfwise Blue",
    accent: "#2563eb",
    accent2: "#0f766e",
    fontScale: 1,
    denseGrid: true,
    // "in" or "mm": the units of every length the job holds.
    units: "in",
    // On: 23 1/2 reads as 23.5. Off: sizes are read by their leading decimal number.
    fractionInput: true,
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
    dxfForCam: false,
    // Off: each material's pieces go out in rows, as a parts dump for nesting.
    sheetLayouts: false,
    layoutCuts: "free",
    // With guillotine cuts: how many turns of the panel the saw makes (0: no limit), and which
    // way its first cuts run ("length", "width" or "either").
    layoutStages: 3,
    layoutFirstCut: "either",
    layoutSpacing: 0.25,
    layoutMargin: 0.5,
    layoutRotation: true,
    // A sheet's outline in its DXF: drawn in the plain form, left out of the CAM form, whose
    // programs cut every layer they are given, the outline's too.
    drawSheetOutline: true,
    drawSheetOutlineForCam: false,
    prepareDrawings: false,
    // Off: a Part Library job lays its copies out in rows of eight, as a parts dump for nesting.
    nestOnSheets: false,
    nestRotation: "quarter",
    labelFormat: "width x length",
    includeNotesOnLabels: true,
    labelStock: "avery5160",
    // On: the grid's Cabinet column, shown on labels and diagrams and listed in the report.
    groupByCabinet: false,
    // "cut list", "sheet" or "cabinet": the order labels print in.
    labelOrder: "cut list",
    // The number the first row's part number takes.
    firstPartNumber: 1,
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

export function defaultJobHeader(units = INCHES) {
  return {
    customer: "",
    name: "",
    material: DEFAULT_MATERIAL,
    sheet: sheetText(defaultSheets[jobUnits({ units })]),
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
    rows: Array.from({ length: BLANK_ROW_COUNT }, () => rowWithMaterial(DEFAULT_MATERIAL)),
    generated: emptyPackage(),
    partLibrary: [],
    partJob: emptyPartJob(),
    settings: defaultSettings(),
  };
}

// Settings that came after documents were first kept, with the value a document kept without
// them takes, so it goes on behaving as it did: a build is written into the output folder only
// once the user turns that on.
export const laterSettings = Object.freeze({ saveEachBuild: false });

// The defaults a stored document or a job file is laid over: those of its units, the later
// settings as they were before they existed.
export function storedSettingsDefaults(storedSettings) {
  return { ...defaultSettings(jobUnits(storedSettings ?? {})), ...laterSettings };
}

export const documentMembers = Object.freeze(Object.keys(defaults()));
export const settingsKeys = Object.freeze(Object.keys(defaultSettings()));

// The document of a first run: the defaults, dated today.
export function freshDocument(clock = systemClock) {
  const doc = defaults();
  doc.job.date = localeShortDate(clock);
  return doc;
}

// The material that blank rows take: the job's material, else the shop default, else the
// default material.
export function currentDefaultMaterial(state) {
  const jobMaterial = textOf(state?.job?.material);
  if (jobMaterial !== "") return jobMaterial;
  const shopMaterial = textOf(state?.settings?.defaultMaterial);
  if (shopMaterial !== "") return shopMaterial;
  return DEFAULT_MATERIAL;
}
