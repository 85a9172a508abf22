// The Part Library's part job: part-number checks, Job Qty values, the part-job rows and the
// build requests sent to the native job builder.
import { toNumber, wholeQuantity } from "./values.js";

function textOf(value) {
  return value === undefined || value === null ? "" : String(value);
}

export function normalizePartNumber(value) {
  return textOf(value).trim().toUpperCase();
}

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

function libraryOf(state) {
  return Array.isArray(state.partLibrary) ? state.partLibrary : [];
}

// The non-empty normalized part numbers that more than one library part carries.
export function libraryDuplicatePartNumbers(state) {
  const seen = new Set();
  const duplicates = new Set();
  for (const part of libraryOf(state)) {
    const number = normalizePartNumber(part?.partNumber);
    if (number === "") continue;
    if (seen.has(number)) duplicates.add(number);
    seen.add(number);
  }
  return duplicates;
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
  if (quantity > 0) quantities[key] = quantity;
  else delete quantities[key];
  return true;
}

export function clearPartJobQuantities(state) {
  state.partJob = { quantities: {} };
  return { notice: "Part-job quantities cleared." };
}

function rowMaterial(state, part) {
  return textOf(part.material) || textOf(state.settings?.defaultMaterial) || "Unspecified";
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
export function partBuildSpacing(settings) {
  return Math.max(0.25, toNumber(settings?.dxfSpacing) || 3);
}

// Checks the part job before a build: the refusal notice, or null when it may go ahead.
export function partBuildRefusal(rows) {
  if (rows.length === 0) return "Enter a Job Qty beside at least one Part Library item first.";
  const problems = partJobProblems(rows).length;
  if (problems > 0) return `Fix the ${problems} Part Library problem(s) before building DXFs.`;
  return null;
}

export function buildPartLibraryJobArgs(state, requests) {
  const outputFolder = textOf(state.settings?.outputFolder);
  return {
    customer: textOf(state.job?.customer) || "Customer",
    job: textOf(state.job?.name) || "Part Library Job",
    spacing: partBuildSpacing(state.settings),
    outputFolder: outputFolder === "" ? null : outputFolder,
    requests,
  };
}

// The notice after a successful build, from the returned generated-file records.
export function partBuildNotice(records, settings) {
  const list = Array.isArray(records) ? records : [];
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

// The choices of a Material cell: the materials in order, a selected name that is not among
// them first.
export function libraryMaterialOptions(state, selected) {
  const names = (Array.isArray(state.settings?.materials) ? state.settings.materials : []).map(
    (material) => textOf(material?.name),
  );
  const chosen = textOf(selected);
  const options = chosen !== "" && !names.includes(chosen) ? [chosen, ...names] : names;
  return options.map((name) => ({ name, selected: name === chosen }));
}

// The badge of a library part in the Status column.
export function partStatusBadge(part, duplicates) {
  if (duplicates.has(normalizePartNumber(part?.partNumber))) {
    return { text: "Duplicate #", tone: "red", tooltip: "Duplicate part number" };
  }
  if (part?.supported === true) return { text: "Ready", tone: "green", tooltip: "" };
  const warnings = Array.isArray(part?.warnings) ? part.warnings.join(" ") : "";
  return { text: "Needs attention", tone: "amber", tooltip: warnings };
}

// "Library Parts", "Ready" (supported and not a duplicate) and "Needs Attention".
export function libraryCounters(state) {
  const parts = libraryOf(state);
  const duplicates = libraryDuplicatePartNumbers(state);
  const ready = parts.filter(
    (part) => part?.supported === true && !duplicates.has(normalizePartNumber(part.partNumber)),
  ).length;
  return { libraryParts: parts.length, ready, needsAttention: parts.length - ready };
}

function listOrEmpty(value) {
  return Array.isArray(value) ? value : [];
}

// A library part made from a stored-part record returned by the native store.
export function libraryPartFromStored(record, settings) {
  return {
    libraryKey: record?.libraryKey,
    fileName: record?.fileName,
    partNumber: record?.partNumber,
    description: "",
    material: settings?.defaultMaterial,
    width: record?.width,
    height: record?.height,
    entityCount: record?.entityCount,
    entityTypes: listOrEmpty(record?.entityTypes),
    warnings: listOrEmpty(record?.warnings),
    supported: record?.supported === true,
  };
}

// Adds stored-part records to the library. A record whose part number matches an existing
// part (in any letter case) replaces it in place, keeping its description and material; the
// replaced part's stored copy is listed in `keysToDelete` when its key differs. A blank part
// number matches nothing, so one blank-numbered drawing never replaces another.
export function mergeStoredParts(state, records) {
  if (!Array.isArray(state.partLibrary)) state.partLibrary = [];
  const library = state.partLibrary;
  const list = listOrEmpty(records);
  const keysToDelete = [];
  for (const record of list) {
    const part = libraryPartFromStored(record, state.settings);
    const number = normalizePartNumber(part.partNumber);
    const index =
      number === ""
        ? -1
        : library.findIndex((old) => normalizePartNumber(old?.partNumber) === number);
    if (index < 0) {
      library.push(part);
      continue;
    }
    const old = library[index];
    part.description = textOf(old.description);
    part.material = textOf(old.material) || part.material;
    const oldKey = textOf(old.libraryKey);
    if (oldKey !== "" && oldKey !== textOf(part.libraryKey)) keysToDelete.push(oldKey);
    library[index] = part;
  }
  const needAttention = list.filter((record) => record?.supported !== true).length;
  const notice =
    needAttention > 0
      ? `Added ${list.length} DXF part(s); ${needAttention} need attention.`
      : `Added ${list.length} DXF part(s) to the Part Library.`;
  return { added: list.length, needAttention, keysToDelete, notice };
}

// Sets one field of a library part to the trimmed value. Returns false when there is none.
export function updateLibraryPart(state, index, field, value) {
  const part = libraryOf(state)[index];
  if (!part) return false;
  part[field] = textOf(value).trim();
  return true;
}

export function removePartQuestion(part) {
  return `Remove ${textOf(part?.partNumber)} from the Kerfwise Part Library?`;
}

// Takes a part out of the library together with its Job Qty; returns it, or null.
export function removeLibraryPartFromList(state, index) {
  const part = libraryOf(state)[index];
  if (!part) return null;
  state.partLibrary.splice(index, 1);
  delete ensurePartJob(state).quantities[textOf(part.libraryKey)];
  return part;
}
