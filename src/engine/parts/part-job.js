// The Part Library's part job: the Job Qty of each library part, the part-job rows with their
// status, and the build requests sent to the native job builder.
import { readLength } from "../length-reading.js";
import { textOf, truthy, wholeQuantity } from "../values.js";
import { setMember } from "../job/document-shape.js";
import { DEFAULT_CUSTOMER, DEFAULT_PART_LIBRARY_JOB, UNSPECIFIED_MATERIAL } from "../names.js";
import { nestingArgs } from "./nesting.js";
import { libraryDuplicatePartNumbers, libraryOf, normalizePartNumber } from "./library.js";

export function ensurePartJob(state) {
  const partJob = state.partJob;
  if (typeof partJob !== "object" || partJob === null || Array.isArray(partJob)) {
    state.partJob = { quantities: {} };
  }
  const quantities = state.partJob.quantities;
  if (typeof quantities !== "object" || quantities === null || Array.isArray(quantities)) {
    state.partJob.quantities = {};
  }
  return state.partJob;
}

function quantityEntry(state, key) {
  const quantities = state.partJob?.quantities;
  if (typeof quantities !== "object" || quantities === null) return undefined;
  return Object.prototype.hasOwnProperty.call(quantities, key) ? quantities[key] : undefined;
}

// The part's Job Qty: its entry read as a whole number; absent, not numeric or negative is 0.
export function partJobQty(state, part) {
  return wholeQuantity(quantityEntry(state, textOf(part?.libraryKey)));
}

// Sets one Job Qty from typed text. Returns false when there is no part at the index;
// the caller then empties the generated results, persists and redraws the summary.
export function updatePartJobQty(state, index, value) {
  const part = libraryOf(state)[index];
  if (!part) return false;
  const quantities = ensurePartJob(state).quantities;
  const key = textOf(part.libraryKey);
  const quantity = wholeQuantity(value);
  // A key is a stored file's name and may be any text, "__proto__" too.
  if (quantity > 0) setMember(quantities, key, quantity);
  else delete quantities[key];
  return true;
}

export function clearPartJobQuantities(state) {
  state.partJob = { quantities: {} };
  return { notice: "Part-job quantities cleared." };
}

function rowMaterial(state, part) {
  return textOf(part.material) || textOf(state.settings?.defaultMaterial) || UNSPECIFIED_MATERIAL;
}

// One row per library part with a Job Qty above 0, in library order, with its status.
export function currentPartJobRows(state) {
  const duplicates = libraryDuplicatePartNumbers(state);
  const rows = [];
  for (const part of libraryOf(state)) {
    const quantity = partJobQty(state, part);
    if (quantity <= 0) continue;
    let status = "ready";
    let message = "Ready";
    if (textOf(part.partNumber).trim() === "") {
      status = "missing";
      message = "Part number is blank";
    } else if (duplicates.has(normalizePartNumber(part.partNumber))) {
      status = "duplicate";
      message = "Duplicate part number in library";
    } else if (part.supported !== true) {
      status = "unsupported";
      message = "DXF needs attention";
    }
    rows.push({
      partNumber: part.partNumber,
      quantity,
      material: rowMaterial(state, part),
      part,
      status,
      message,
    });
  }
  return rows;
}

export function partJobProblems(rows) {
  return rows.filter((row) => row.status !== "ready");
}

// The status box and counters of the "Current Part Job" section.
export function partJobSummary(rows) {
  const pieces = rows.reduce((sum, row) => sum + row.quantity, 0);
  const problems = partJobProblems(rows);
  const counters = { partNumbers: rows.length, totalPieces: pieces, problems: problems.length };
  if (rows.length === 0) {
    return {
      ...counters,
      style: "waiting",
      title: "No quantities entered.",
      detail: "Enter a Job Qty beside one or more stored parts.",
    };
  }
  if (problems.length > 0) {
    return {
      ...counters,
      style: "waiting",
      title: `${problems.length} part(s) need attention.`,
      detail: problems.map((row) => `${textOf(row.partNumber)}: ${row.message}`).join(" · "),
    };
  }
  return {
    ...counters,
    style: "ready",
    title: "Ready to build.",
    detail: `${rows.length} part number(s), ${pieces} total pieces.`,
  };
}

// Rows combined per library key and material, in order of first appearance.
export function partBuildRequests(rows) {
  const requests = new Map();
  for (const row of rows) {
    const key = `${textOf(row.part.libraryKey)}||${row.material}`;
    if (!requests.has(key)) {
      requests.set(key, {
        libraryKey: textOf(row.part.libraryKey),
        partNumber: row.part.partNumber,
        quantity: 0,
        material: row.material,
      });
    }
    requests.get(key).quantity += row.quantity;
  }
  return [...requests.values()];
}

// The spacing sent with a Part Library build: 3 when the setting reads as 0, at least 0.25.
// It is read as the cut list's DXFs read it.
export function partBuildSpacing(settings) {
  return Math.max(0.25, readLength(settings?.dxfSpacing, settings) || 3);
}

// Checks the part job before a build: the refusal notice, or null when it may go ahead.
export function partBuildRefusal(rows) {
  if (rows.length === 0) return "Enter a Job Qty beside at least one Part Library item first.";
  const problems = partJobProblems(rows).length;
  if (problems > 0) return `Fix the ${problems} Part Library problem(s) before building DXFs.`;
  return null;
}

// The native commands' optional argument: sent only when the shop turned preparing on, so the
// commands are asked exactly as before while it is off.
export function prepareDrawingsArg(settings) {
  return truthy(settings?.prepareDrawings) ? { prepareDrawings: true } : {};
}

export function buildPartLibraryJobArgs(state, requests) {
  const outputFolder = textOf(state.settings?.outputFolder);
  return {
    customer: textOf(state.job?.customer) || DEFAULT_CUSTOMER,
    job: textOf(state.job?.name) || DEFAULT_PART_LIBRARY_JOB,
    spacing: partBuildSpacing(state.settings),
    outputFolder: outputFolder === "" ? null : outputFolder,
    requests,
    dxfForCam: truthy(state.settings?.dxfForCam),
    ...prepareDrawingsArg(state.settings),
    ...nestingArgs(state, requests),
  };
}

// The notice after a successful build, from the returned generated-file records. Saves that
// replaced earlier files of the same name are counted at the end.
export function partBuildNotice(records, settings) {
  const list = Array.isArray(records) ? records : [];
  const replaced = list.filter((record) => record?.replaced === true).length;
  const replacedText =
    replaced > 0 ? ` Replaced ${replaced} earlier file(s) of the same name.` : "";
  return builtText(list, settings) + replacedText;
}

function builtText(list, settings) {
  const count = list.length;
  const pieces = list.reduce((sum, record) => sum + (Number(record?.pieces) || 0), 0);
  const saved = list.filter((record) => textOf(record?.savedPath) !== "").length;
  if (saved === count && saved > 0) {
    return `Built, saved, and verified ${saved} DXF file(s) with ${pieces} pieces.`;
  }
  if (textOf(settings?.outputFolder) !== "") {
    return `Built ${count} DXF file(s); ${saved} saved automatically. Check the generated-file details.`;
  }
  return `Built ${count} DXF file(s) with ${pieces} pieces. Set an Output Folder in Settings for automatic saving.`;
}

// The job header's names a Part Library build needs and lacks, each with the question asked
// for it and the name the build would otherwise use.
export function missingBuildNames(state) {
  const asks = [
    {
      key: "customer",
      question: "Customer for the Part Library DXFs:",
      fallback: DEFAULT_CUSTOMER,
    },
    {
      key: "name",
      question: "Job name for the Part Library DXFs:",
      fallback: DEFAULT_PART_LIBRARY_JOB,
    },
  ];
  return asks.filter(({ key }) => textOf(state.job?.[key]).trim() === "");
}

// Takes a part out of the library together with its Job Qty; returns it, or null.
export function removeLibraryPartFromList(state, index) {
  const part = libraryOf(state)[index];
  if (!part) return null;
  state.partLibrary.splice(index, 1);
  delete ensurePartJob(state).quantities[textOf(part.libraryKey)];
  return part;
}
