// The decisions of the delivery chain: which steps it tries, which folder of the output tree a
// file goes into, and what it says.
import { packageCustomer, packageJobName } from "./names.js";
import { textOf } from "./values.js";

// The folder a file lands in. The name's own ending decides first, so a customer named
// "Labelle" or "Reportage" does not steer the report or job file into the wrong folder.
export function outputCategoryForName(fileName) {
  const name = textOf(fileName).toLowerCase();
  if (name.endsWith(".dxf")) return "DXF";
  if (name.endsWith(" - labels.txt")) return "Labels";
  if (name.endsWith(" - report.txt")) return "Reports";
  if (name.endsWith(" - cutting list.csv")) return "Reports";
  if (name.endsWith(".json")) return "Jobs";
  // The parts list per sheet goes beside the cutting list.
  if (name.endsWith(" - parts list.csv")) return "Reports";
  if (name.includes("label")) return "Labels";
  if (name.includes("report")) return "Reports";
  return "Jobs";
}

// The steps the delivery chain tries, in order: "folder" (save_output_file into the output
// folder tree) when the bridge is there and an output folder is set, then always "download".
export function deliverySteps({ bridgePresent, outputFolder }) {
  const steps = [];
  if (bridgePresent && textOf(outputFolder).trim() !== "") steps.push("folder");
  steps.push("download");
  return steps;
}

// The folder of the output tree a job's files go into, as one text: two documents with the
// same place deliver into the same folders.
export function outputPlace(state) {
  return JSON.stringify([
    textOf(state.settings?.outputFolder),
    packageCustomer(state),
    packageJobName(state),
  ]);
}

export function saveOutputFileArgs(state, fileName, content) {
  return {
    baseFolder: textOf(state.settings?.outputFolder),
    customer: packageCustomer(state),
    job: packageJobName(state),
    category: outputCategoryForName(fileName),
    fileName,
    content,
  };
}

export function savedNotice(fileName) {
  return `Saved ${fileName}`;
}

export const FOLDER_SAVE_FAILED_LOG = "Desktop output save failed. Falling back to download.";
