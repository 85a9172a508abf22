// The names the page falls back on when the job leaves them blank, and the names of the files
// it proposes. The native side keeps the same defaults for the files it names itself.
import { fileSafe, orDefault } from "./values.js";

export const UNSPECIFIED_MATERIAL = "Unspecified";
export const DEFAULT_CUSTOMER = "Customer";
export const DEFAULT_JOB = "Job";
// A Part Library build of a job without a name saves under this folder.
export const DEFAULT_PART_LIBRARY_JOB = "Part Library Job";
export const DEFAULT_JOB_FILE_NAME = "Kerfwise Job";

// A material as shown and grouped: an empty one is "Unspecified".
export function materialName(material) {
  return material === "" ? UNSPECIFIED_MATERIAL : material;
}

// Customer and job name for captions and the folder tree: as typed, or their stand-ins.
export function packageCustomer(state) {
  return orDefault(state.job?.customer, DEFAULT_CUSTOMER);
}

export function packageJobName(state) {
  return orDefault(state.job?.name, DEFAULT_JOB);
}

export function filePrefix(state) {
  return `${fileSafe(packageCustomer(state))} - ${fileSafe(packageJobName(state))}`;
}

export function dxfFileName(state, groupName) {
  return `${filePrefix(state)} - ${fileSafe(groupName)}.dxf`;
}

export function labelsFileName(state) {
  return `${filePrefix(state)} - Labels.txt`;
}

export function reportFileName(state) {
  return `${filePrefix(state)} - Report.txt`;
}

// The panel saw's cutting list of a package laid out for guillotine cuts.
export function cuttingListFileName(state) {
  return `${filePrefix(state)} - Cutting List.csv`;
}

// Two files whose safe names coincide (Oak/Maple and Oak_Maple, or Oak and oak on a file
// system that ignores case) must not overwrite each other: the later one is numbered.
export function uniqueFileName(name, taken) {
  const lower = (text) => text.toLowerCase();
  const used = new Set([...taken].map(lower));
  if (!used.has(lower(name))) return name;
  const dot = name.lastIndexOf(".");
  const stem = dot > 0 ? name.slice(0, dot) : name;
  const ending = dot > 0 ? name.slice(dot) : "";
  for (let number = 2; ; number += 1) {
    const candidate = `${stem} (${number})${ending}`;
    if (!used.has(lower(candidate))) return candidate;
  }
}
