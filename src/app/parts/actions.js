// What the Part Library screen does: adding stored drawings, editing and removing parts, typing
// Job Qty, building the part job's DXFs and handing out the generated files.
import { bridgeAvailable, invoke } from "../../adapters/bridge.js";
import {
  libraryOf,
  mergeStoredParts,
  removePartQuestion,
  updateLibraryPart as setLibraryField,
} from "../../engine/parts/library.js";
import * as partJob from "../../engine/parts/part-job.js";
import {
  jobUnitsWarning,
  mixedUnitMaterials,
  mixedUnitsQuestion,
} from "../../engine/parts/units.js";
import { nestedBuildText } from "../../engine/parts/nesting.js";
import { textOf, truthy } from "../../engine/values.js";
import { downloadText } from "../delivery.js";
import { toast } from "../notices.js";
import { change, commit, jobDocument } from "../store.js";
import { forgetPreview } from "./previews.js";
import { partNumberOfKey, renderPartGeneratedFiles, renderPartJobSummary } from "./render.js";
import { emptyPartGenerated, partImportRuntime, setPartGenerated } from "./runtime.js";

const REMOVE_FAILED_LOG = "Could not remove stored DXF file";

function deleteStoredCopy(key) {
  forgetPreview(key);
  return invoke("delete_library_part_file", { libraryKey: key });
}

export async function addDxfParts() {
  if (!bridgeAvailable()) {
    toast("Part Library file import is available in the installed desktop app.");
    return;
  }
  let records;
  try {
    records = await invoke(
      "pick_and_store_part_files",
      partJob.prepareDrawingsArg(jobDocument().settings),
    );
  } catch (error) {
    toast(`Could not add DXF parts: ${textOf(error)}`);
    return;
  }
  if (!Array.isArray(records) || records.length === 0) return;
  const result = change("library", (doc) => mergeStoredParts(doc, records));
  // The replaced part's copy is not waited for: nothing on screen depends on it.
  for (const key of result.keysToDelete) {
    deleteStoredCopy(key).catch((error) => console.warn(REMOVE_FAILED_LOG, key, error));
  }
  toast(result.notice);
}

export function updateLibraryPart(index, field, value) {
  change("library", (doc) => setLibraryField(doc, index, field, value));
}

// Typing keeps the focus: the table is not redrawn, only the summary and the generated list.
export function updatePartJobQty(index, value) {
  if (!partJob.updatePartJobQty(jobDocument(), index, value)) return;
  emptyPartGenerated();
  commit([]);
  renderPartJobSummary();
  renderPartGeneratedFiles();
}

export function clearPartJobQuantities() {
  const result = change("library", (doc) => {
    emptyPartGenerated();
    return partJob.clearPartJobQuantities(doc);
  });
  toast(result.notice);
}

export async function removeLibraryPart(index) {
  const part = libraryOf(jobDocument())[index];
  if (!part) return;
  if (!window.confirm(removePartQuestion(part))) return;
  change("library", (doc) => partJob.removeLibraryPartFromList(doc, index));
  const key = textOf(part.libraryKey);
  if (bridgeAvailable() && key !== "") {
    try {
      await deleteStoredCopy(key);
    } catch (error) {
      console.warn(REMOVE_FAILED_LOG, key, error);
    }
  }
  toast("Part removed from library.");
}

export function validatePartJob() {
  const rows = partJob.currentPartJobRows(jobDocument());
  renderPartJobSummary();
  return rows;
}

// The files are named and filed by customer and job: a blank one is asked for first, its
// fallback offered, and the answers go into the job header. False when the user cancels.
function askBuildNames() {
  const answers = {};
  for (const { key, question, fallback } of partJob.missingBuildNames(jobDocument())) {
    const answer = window.prompt(question, fallback);
    if (answer === null) return false;
    answers[key] = answer.trim() || fallback;
  }
  if (Object.keys(answers).length > 0) {
    change("job", (doc) => Object.assign(doc.job, answers));
  }
  return true;
}

export async function buildPartLibraryDxfs() {
  const rows = validatePartJob();
  const refusal = partJob.partBuildRefusal(rows);
  if (refusal) {
    toast(refusal);
    return;
  }
  if (!bridgeAvailable()) {
    toast("Part Library DXF building is available in the installed desktop app.");
    return;
  }
  // The CAM form scales such drawings to one unit and names them; the plain form cannot.
  const mixed = truthy(jobDocument().settings?.dxfForCam) ? [] : mixedUnitMaterials(rows);
  if (mixed.length > 0 && !window.confirm(mixedUnitsQuestion(mixed))) {
    toast("Build cancelled: drawings of different units share a material.");
    return;
  }
  if (!askBuildNames()) {
    toast("Build cancelled: the files need a customer and a job name.");
    return;
  }
  const doc = jobDocument();
  const requests = partJob.partBuildRequests(rows);
  const args = partJob.buildPartLibraryJobArgs(doc, requests);
  toast("Building Part Library DXFs...");
  let records;
  try {
    records = await invoke("build_part_library_job", args);
  } catch (error) {
    toast(`Part Library build failed: ${textOf(error)}`);
    return;
  }
  setPartGenerated(records);
  renderPartGeneratedFiles();
  const settings = jobDocument().settings;
  toast(
    partJob.partBuildNotice(partImportRuntime.generated, settings) +
      nestedBuildText(partImportRuntime.generated, partNumberOfKey) +
      jobUnitsWarning(rows, settings),
  );
}

export function downloadPartGeneratedFile(index) {
  const record = partImportRuntime.generated[index];
  if (!record) return;
  downloadText(textOf(record.fileName), textOf(record.content));
}

export async function openGeneratedOutputFolder() {
  const record = partImportRuntime.generated.find((entry) => textOf(entry?.savedPath) !== "");
  if (!record) {
    toast("No automatically saved Part Library DXF is available yet.");
    return;
  }
  if (!bridgeAvailable()) return;
  try {
    await invoke("open_containing_folder", { path: record.savedPath });
  } catch (error) {
    toast(`Could not open output folder: ${textOf(error)}`);
  }
}
