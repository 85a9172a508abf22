// Writing a built package into the output folder: whether a build is written and why not, the
// files it writes, which DXFs of an earlier build would be left beside the new ones, and the
// record of what lies in the folder, which the package screen reads to say plainly whether the
// files on disk are this build's. The record (`generated.written`) stays with the job across
// builds that write nothing, so the next write still knows what the program left there.
import { outputPlace } from "./delivery.js";
import { cuttingListFileName, labelsFileName, reportFileName } from "./names.js";
import { buildTimeText } from "./package-state.js";
import { containingFolder } from "./saved-files.js";
import { textOf, truthy } from "./values.js";

// Whether "Build CNC Files" and "Regenerate" write the package into the output folder.
export function savesEachBuild(settings) {
  return truthy(settings?.saveEachBuild);
}

// How a build reaches the output folder: "write", or why it does not ("no bridge": outside
// the desktop program; "no folder"; "off": the setting).
export function buildSaving(state, bridgePresent) {
  if (!bridgePresent) return "no bridge";
  if (textOf(state.settings?.outputFolder).trim() === "") return "no folder";
  return savesEachBuild(state.settings) ? "write" : "off";
}

// Every file of the stored package as it is delivered: the DXFs in their order, then the label
// sheet and the report under the job header's names now.
export function packageFiles(state) {
  const generated = state.generated ?? {};
  const files = Object.entries(generated.dxf ?? {}).map(([fileName, text]) => ({
    fileName,
    text,
    dxf: true,
  }));
  if (generated.labels) files.push({ fileName: labelsFileName(state), text: generated.labels });
  if (generated.report) files.push({ fileName: reportFileName(state), text: generated.report });
  if (generated.cuttingList) {
    files.push({ fileName: cuttingListFileName(state), text: generated.cuttingList });
  }
  return files;
}

// The record of the files in this job's place, or null when the record is another place's
// (another folder, customer or job name) or there is none.
export function recordHere(state) {
  const written = state.generated?.written;
  if (!written || typeof written !== "object" || written.place !== outputPlace(state)) return null;
  return written;
}

// The DXFs the program left in this job's DXF folder that a package of `names` does not make:
// they would lie beside the new files and be cut with them. Names that differ in letter case
// only are one file on Windows, so they count as made.
export function leftoverDxfNames(state, names) {
  const earlier = recordHere(state)?.dxf;
  if (!Array.isArray(earlier)) return [];
  const made = new Set(names.map((name) => name.toLowerCase()));
  return earlier.filter((name) => typeof name === "string" && !made.has(name.toLowerCase()));
}

// The folder name, under the DXF folder's "Earlier builds", that the leftovers of the build of
// `builtAt` go into: its time, with full stops where a colon cannot go.
export function asideFolderName(builtAt) {
  const time = buildTimeText(builtAt);
  return time === "" ? "Before build times" : time.replaceAll(":", ".");
}

// The record after a write of `state`'s package at `at`: `saved` the files written with their
// paths ({ fileName, dxf, path }), `failed` those that were not ({ fileName, dxf, error }),
// `stuck` the leftovers that could not be moved aside ({ fileName, error }). It lists the DXFs
// the program now has in the folder (the new ones, and the old ones still there) and names
// the DXFs' folder (another file's when no DXF was saved).
export function writtenRecord(state, { at, saved, failed, stuck }) {
  const dxfs = [...saved, ...failed].filter((file) => file.dxf);
  const names = new Set([...dxfs, ...stuck].map((file) => file.fileName));
  const firstPath = (saved.find((file) => file.dxf) ?? saved[0])?.path;
  return {
    place: outputPlace(state),
    folder: firstPath ? containingFolder(firstPath) : (recordHere(state)?.folder ?? ""),
    at,
    build: state.generated?.builtAt ?? null,
    saved: saved.length,
    dxf: [...names],
    failed: failed.map(({ fileName, error }) => ({ fileName, error: textOf(error) })),
    stuck: stuck.map(({ fileName, error }) => ({ fileName, error: textOf(error) })),
  };
}

function count(number, one, many) {
  return `${number} ${number === 1 ? one : many}`;
}

const NOT_SAVED = {
  "no folder": "Not saved: no output folder is set (Settings, General).",
  off: "Not saved: saving each build into the output folder is off (Settings, DXF Output).",
  write: "Not saved: Download DXFs saves this build's files into the output folder.",
};

// The package screen's line about the files on disk: { kind, text } with kind "saved" (this
// build's files are in the folder), "warning" (written, but not every file), "unsaved" or
// "hidden" (no package, or outside the desktop program, where files arrive as downloads).
// `saving`: a write of this package is under way.
export function savedLine(state, { bridgePresent, saving = false }) {
  const generated = state.generated;
  if (!bridgePresent || Object.keys(generated?.dxf ?? {}).length === 0) {
    return { kind: "hidden", text: "" };
  }
  const written = recordHere(state);
  const build = generated.builtAt ?? null;
  if (saving) return { kind: "unsaved", text: "Saving this build into the output folder…" };
  if (written && (written.build ?? null) === build) return writtenLine(written);
  const reason = NOT_SAVED[buildSaving(state, bridgePresent)] ?? NOT_SAVED.write;
  const earlier = written?.build ? buildTimeText(written.build) : "";
  const tail =
    earlier === ""
      ? "Files on disk, if any, are from an earlier build."
      : `The files in ${written.folder} are from the build of ${earlier}.`;
  return { kind: "unsaved", text: `${reason} ${tail}` };
}

function writtenLine(written) {
  const failed = Array.isArray(written.failed) ? written.failed : [];
  if (written.saved === 0 && failed.length > 0) {
    const first = failed[0];
    return {
      kind: "warning",
      text:
        `Not saved: writing into the output folder failed (${first.fileName}: ` +
        `${first.error || "delivered as a download instead"}). Files on disk, if any, are from ` +
        "an earlier build.",
    };
  }
  const at = buildTimeText(written.at);
  const build = buildTimeText(written.build);
  const parts = [
    `Saved to ${written.folder}${at === "" ? "" : ` at ${at}`}${build === "" ? "" : `, from the build of ${build}`}.`,
  ];
  const stuck = Array.isArray(written.stuck) ? written.stuck : [];
  if (failed.length > 0) {
    const first = failed[0];
    parts.push(
      `${count(failed.length, "file was", "files were")} not saved (${first.fileName}: ` +
        `${first.error || "delivered as a download instead"}); what lies there under ` +
        `${failed.length === 1 ? "that name is" : "those names is"} from an earlier build.`,
    );
  }
  if (stuck.length > 0) {
    parts.push(
      `${count(stuck.length, "file", "files")} of an earlier build could not be moved aside ` +
        `and still ${stuck.length === 1 ? "lies" : "lie"} beside this build's: ` +
        `${stuck.map((file) => file.fileName).join(", ")} (${stuck[0].error}).`,
    );
  }
  return { kind: failed.length + stuck.length > 0 ? "warning" : "saved", text: parts.join(" ") };
}

// The notice after a build was written: how many files went where, and what was moved aside.
export function writtenNotice(record, { savedCount, asideCount, asideFolder }) {
  const parts = [];
  if (savedCount > 0) {
    const jobFolder = containingFolder(record.folder);
    parts.push(`Saved ${count(savedCount, "file", "files")} of this build under ${jobFolder}.`);
  }
  if (asideCount > 0) {
    parts.push(
      `${count(asideCount, "file", "files")} of an earlier build moved to ${asideFolder}.`,
    );
  }
  if (record.failed.length > 0) {
    parts.push(`${count(record.failed.length, "file was", "files were")} not saved.`);
  }
  if (record.stuck.length > 0) {
    parts.push(`${count(record.stuck.length, "file", "files")} could not be moved aside.`);
  }
  return parts.join(" ");
}
