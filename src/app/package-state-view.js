// The top of the package screen, kept in view while the screen scrolls: the one state of the
// package (none, current, or stale naming what changed) with Regenerate beside it, and the line
// that says whether the files in the output folder are this build's. Stale pictures below are
// greyed and marked.
import { bridgeAvailable, invoke } from "../adapters/bridge.js";
import { buildTimeText, packageState, stateWords } from "../engine/package-state.js";
import { recordHere, savedLine } from "../engine/package-saving.js";
import { isWriting } from "./package-saving.js";
import { toast } from "./notices.js";
import { jobDocument } from "./store.js";

function byId(id) {
  return document.getElementById(id);
}

function show(element, text) {
  element.textContent = text;
  element.hidden = text === "";
}

// `present`: the document holds a package; `matches`: it is what the job builds now.
export function drawPackageState(doc, { present, matches }) {
  const state = packageState(doc, { present, matches });
  const words = stateWords(state, doc);
  byId("package-state").dataset.state = state.kind;
  byId("package-heading").textContent = words.heading;
  show(byId("package-caption"), words.caption);
  show(byId("package-state-text"), words.line);
  const regenerate = byId("package-regenerate");
  regenerate.textContent = state.kind === "none" ? "Build CNC Files" : "Regenerate";
  regenerate.className = state.kind === "current" ? "btn" : "btn primary";
  drawSavedLine(doc);
  drawStalePictures(state);
  return state;
}

function drawSavedLine(doc) {
  const line = savedLine(doc, {
    bridgePresent: bridgeAvailable(),
    saving: isWriting(doc.generated),
  });
  const saved = byId("package-saved");
  saved.hidden = line.kind === "hidden";
  saved.dataset.kind = line.kind;
  byId("package-saved-folder").textContent = line.text;
  byId("package-open-folder").hidden = !recordHere(doc)?.folder;
}

function drawStalePictures(state) {
  const stale = state.kind === "stale";
  byId("package-previews-card").classList.toggle("stale", stale);
  const time = buildTimeText(state.builtAt);
  show(
    byId("package-previews-stale"),
    stale
      ? `Out of date: these are the files of the build${time === "" ? "" : ` of ${time}`}, without the changes.`
      : "",
  );
}

export async function openSavedFolder() {
  const folder = recordHere(jobDocument())?.folder;
  if (!folder) return;
  try {
    await invoke("open_containing_folder", { path: folder });
  } catch (error) {
    toast(`Could not open output folder: ${error}`);
  }
}

// The state of the package said as one notice, for a click that needs a current package.
export function stateNotice(doc, matches) {
  const state = packageState(doc, { present: true, matches });
  return stateWords(state, doc).line;
}
