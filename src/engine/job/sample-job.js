// The sample job: a small kitchen cut list to try the program with.
import { topUpRows } from "../cut-list.js";
import { systemClock, todayDate } from "./clock.js";
import { BLANK_ROW_COUNT, emptyPackage } from "./defaults.js";
import { INCHES, jobUnits } from "../units.js";
import { addRecentJob } from "./recent-jobs.js";
import { convertSheetText, convertSizeText } from "./unit-switch.js";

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

// The sample rows and sheet in the job's units: drawn in inches, converted for a metric job.
function sampleInUnits(settings) {
  const units = jobUnits(settings);
  const rows = sampleRows();
  if (units === INCHES) return { rows, sheet: "49 x 97" };
  for (const row of rows) {
    row.width = convertSizeText(row.width, INCHES, units, settings);
    row.length = convertSizeText(row.length, INCHES, units, settings);
  }
  return { rows, sheet: convertSheetText("49 x 97", INCHES, units, settings) };
}

// Replaces the job header and the cut list with the sample job. The package of the job it
// replaces goes too: it is no package of the sample job.
export function loadSampleJob(state, clock = systemClock) {
  const sample = sampleInUnits(state.settings);
  state.job = {
    customer: "Sample Cabinet Shop",
    name: "Smith Kitchen",
    material: "White Melamine",
    sheet: sample.sheet,
    user: state.settings.defaultUser,
    date: todayDate(clock),
  };
  state.rows = sample.rows;
  topUpRows(state, BLANK_ROW_COUNT);
  state.generated = emptyPackage();
  addRecentJob(state, clock);
  return { notice: "Sample job loaded.", page: "production" };
}
