// Writing a built package into the output folder tree as it is built, and keeping the record
// of what lies there: after every write the DXFs an earlier build left that this one does not
// make are moved aside (never deleted), so the DXF folder holds only this build's sheets.
// Writes run one after another, so each one knows what the one before it left.
import { invoke } from "../adapters/bridge.js";
import { afterNextFrame } from "../adapters/timers.js";
import { saveOutputFileArgs } from "../engine/delivery.js";
import {
  asideFolderName,
  leftoverDxfNames,
  packageFiles,
  writtenNotice,
  writtenRecord,
} from "../engine/package-saving.js";
import { packageCustomer, packageJobName } from "../engine/names.js";
import { textOf } from "../engine/values.js";
import { toast } from "./notices.js";
import { commit, jobDocument } from "./store.js";

let queue = Promise.resolve();
// The packages with a write not yet ended.
const writing = new Set();

// Whether a write of this package (a `generated` record) is under way.
export function isWriting(generated) {
  return writing.has(generated);
}

// A write starts once the screen that shows the package has been drawn (a large package's
// files take a while to hand over). One that fails before it could keep its record still ends
// its "saving" line.
function queued(doc, generated, work) {
  writing.add(generated);
  const run = queue
    .then(afterNextFrame)
    .then(work)
    .finally(() => {
      if (writing.delete(generated) && jobDocument() === doc) commit(["generated"]);
    });
  queue = run.catch(() => {});
  return run;
}

async function saveOne(doc, file) {
  try {
    const path = await invoke(
      "save_output_file",
      saveOutputFileArgs(doc, file.fileName, file.text),
    );
    return { fileName: file.fileName, dxf: file.dxf === true, path: textOf(path) };
  } catch (error) {
    return { fileName: file.fileName, dxf: file.dxf === true, error: String(error) };
  }
}

// Moves the leftovers aside; answers { moved, stuck } with stuck ones named with their error.
async function setAside(doc, names, builtAt) {
  if (names.length === 0) return { moved: [], stuck: [] };
  try {
    const answer = await invoke("set_aside_output_files", {
      baseFolder: textOf(doc.settings?.outputFolder),
      customer: packageCustomer(doc),
      job: packageJobName(doc),
      files: names.map((fileName) => ({ category: "DXF", fileName })),
      build: asideFolderName(builtAt),
    });
    return { moved: answer?.setAside ?? [], stuck: answer?.failed ?? [] };
  } catch (error) {
    console.warn("Setting aside earlier sheet files failed.", error);
    return { moved: [], stuck: names.map((fileName) => ({ fileName, error: String(error) })) };
  }
}

// Sets the record on the package written, and on a package built since from the same job
// that still carries the record this write started from: the files on disk are now these.
function keepRecord(doc, generated, startedFrom, record) {
  writing.delete(generated);
  generated.written = record;
  if (doc.generated !== generated && doc.generated?.written === startedFrom) {
    doc.generated.written = record;
  }
  if (jobDocument() === doc) commit(["generated"]);
}

// What the earlier build of the record left, moved aside; then the record kept. `results`:
// the files of `generated` that were delivered ({ fileName, dxf, path } or with `error`).
async function finishWrite(doc, generated, results) {
  const startedFrom = doc.generated?.written;
  const names = Object.keys(generated.dxf ?? {});
  const earlierBuild = startedFrom?.build ?? null;
  const leftovers = leftoverDxfNames(doc, names);
  const { moved, stuck } = await setAside(doc, leftovers, earlierBuild);
  const saved = results.filter((file) => file.path);
  const failed = results.filter((file) => !file.path);
  const record = writtenRecord(
    { ...doc, generated },
    { at: new Date().toISOString(), saved, failed, stuck },
  );
  keepRecord(doc, generated, startedFrom, record);
  const asideFolder = moved[0]?.path ? parentFolderOf(moved[0].path) : "";
  return { record, saved, moved, asideFolder };
}

function parentFolderOf(path) {
  const text = String(path);
  const cut = Math.max(text.lastIndexOf("/"), text.lastIndexOf("\\"));
  return cut > 0 ? text.slice(0, cut) : text;
}

// After a build: every file of the stored package into the output folder, then one notice:
// the build's own (`builtNotice`) and what the write did.
export function writeBuild(doc, builtNotice = "") {
  const generated = doc.generated;
  return queued(doc, generated, async () => {
    const files = packageFiles({ ...doc, generated });
    const results = await Promise.all(files.map((file) => saveOne(doc, file)));
    const { record, saved, moved, asideFolder } = await finishWrite(doc, generated, results);
    if (jobDocument() !== doc) return;
    const written = writtenNotice(record, {
      savedCount: saved.length,
      asideCount: moved.length,
      asideFolder,
    });
    toast([builtNotice, written].filter((text) => text !== "").join(" "));
  });
}

// After "Download DXFs" delivered the DXFs of `generated`: `results` as finishWrite takes
// them. The leftovers of an earlier build are moved aside here too, and one notice says so.
export function recordDxfDelivery(doc, generated, results) {
  return queued(doc, generated, async () => {
    const { record, moved, asideFolder } = await finishWrite(doc, generated, results);
    if (moved.length > 0 || record.stuck.length > 0) {
      toast(writtenNotice(record, { savedCount: 0, asideCount: moved.length, asideFolder }));
    }
  });
}
