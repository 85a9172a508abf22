// The package screen: generating the production package and delivering its files.
import * as packageRules from "../engine/package.js";
import { savedFilesNotice } from "../engine/saved-files.js";
import { bridgeAvailable, invoke } from "../adapters/bridge.js";
import { later } from "../adapters/timers.js";
import { pieceRuns } from "../engine/cut-list.js";
import {
  LAYING_OUT_NOTICE,
  NEEDS_DESKTOP_NOTICE,
  distinctSheets,
  keptAnswer,
  sheetCaption,
  sheetLayoutRequests,
  sheetLayoutsOn,
} from "../engine/layout/sheet-layout.js";
import { downloadText } from "./delivery.js";
import { labelsFileName, reportFileName } from "../engine/names.js";
import { buildSaving } from "../engine/package-saving.js";
import { recordDxfDelivery, writeBuild } from "./package-saving.js";
import { drawPackageState, openSavedFolder, stateNotice } from "./package-state-view.js";
import { buildStamp } from "../engine/package-state.js";
import { jobUnits, unitSystem } from "../engine/units.js";
import { doubtfulRows } from "../engine/doubtful-rows.js";
import { askBeforeBuilding } from "./build-check-dialog.js";
import {
  DRAW_ON_REQUEST_LENGTH,
  diagramCardMarkup,
  dxfPicture,
  layoutPicture,
  pictureCardMarkup,
  sheetPicture,
  undrawnCardMarkup,
} from "./dxf-picture.js";
import { wirePictures } from "./dxf-picture-view.js";
import { focusCell } from "./grid/grid.js";
import { initDiagramPrint } from "./diagrams/print-view.js";
import { initLabelPrint } from "./labels/print-view.js";
import { html, setMarkup } from "./markup.js";
import { toast } from "./notices.js";
import { sheetOutlineSetting } from "../engine/layout/package-layout.js";
import { dxfFormNote, tooSmallForLabelNote } from "../engine/screen-status.js";
import { go } from "./shell.js";
import { commit, jobDocument, onChange } from "./store.js";

const BUILD_FIRST_NOTICE = "Build CNC Files first: printed labels name the build they come from.";

// Runtime only. `built`: the package generated in this page; `checked`: the last package
// compared with a rebuild. Both keep the basis they were made from, so a package is rebuilt to
// be checked only when what it is built from changed.
let built = null;
let checked = null;

// The stored package's files, drawn from the document, so a restart lists what it holds.
function drawFileList(doc) {
  const generated = doc.generated;
  const names = packageRules.hasPackage(generated)
    ? [
        ...Object.keys(generated.dxf ?? {}),
        ...(generated.labels ? [labelsFileName(doc)] : []),
        ...(generated.report ? [reportFileName(doc)] : []),
      ]
    : [];
  const items =
    names.length === 0
      ? html`<li class="muted">No package generated yet.</li>`
      : names.map((name) => html`<li>${name}</li>`);
  setMarkup(document.getElementById("generated-files"), html`${items}`);
}

// "Build CNC Files", "Regenerate": builds and stores the package and shows the package screen.
// Rows that may not build as typed are named first, and nothing is built until the user says
// so. Returns false when nothing was built (yet).
export function generatePackage() {
  const found = doubtfulRows(jobDocument());
  if (found.length === 0) return buildPackageNow();
  askBeforeBuilding(found, { showFirst: showDoubtfulCell, buildAnyway: buildPackageNow });
  return false;
}

function showDoubtfulCell({ row, col }) {
  go("production");
  focusCell(row, col);
}

function buildPackageNow() {
  const doc = jobDocument();
  if (sheetLayoutsOn(doc.settings)) return layOutSheetsThenBuild(doc);
  return storeBuilt(doc, packageRules.generatePackage(doc));
}

function storeBuilt(doc, result, from = doc, notice = result.notice) {
  if (!result.ok) {
    toast(result.notice);
    return false;
  }
  built = { generated: doc.generated, basis: packageRules.packageBasis(from), matches: true };
  doc.activePage = result.page;
  commit(["generated", "recent", "page"]);
  toast(notice);
  // Written as built, so the files in the output folder are the ones on screen.
  if (buildSaving(doc, bridgeAvailable()) === "write") {
    writeBuild(doc, notice);
    commit(["generated"]);
  }
  return true;
}

// The sheet layouts asked for last; an earlier one that answers later is dropped.
let layingOut = null;

// The layouts come from the desktop program's engine while the page stays usable; the package
// is built from the cut list as it was when they were asked for, so one that arrives after an
// edit is shown as stale. Answers false: nothing is built yet.
function layOutSheetsThenBuild(doc) {
  const refusal = packageRules.packageRefusal(doc);
  if (refusal !== "") return storeBuilt(doc, { ok: false, notice: refusal });
  if (!bridgeAvailable()) {
    return storeBuilt(doc, packageRules.generatePackage(doc), doc, NEEDS_DESKTOP_NOTICE);
  }
  const asked = sheetLayoutRequests(doc, pieceRuns(doc));
  if (!asked.ok) return storeBuilt(doc, asked);
  const from = {
    ...doc,
    job: structuredClone(doc.job),
    rows: structuredClone(doc.rows),
    settings: structuredClone(doc.settings),
  };
  const attempt = { doc };
  layingOut = attempt;
  showLayingOut(true);
  toast(LAYING_OUT_NOTICE);
  keepSayingLayingOut(attempt);
  askForLayouts(asked.requests).then(
    (answers) => {
      if (layingOut !== attempt) return;
      layingOut = null;
      showLayingOut(false);
      // Another job in the document's place: the layouts were for the one before.
      if (jobDocument() !== doc) return;
      storeBuilt(doc, packageRules.generatePackage(doc, undefined, answers, from), from);
    },
    (error) => {
      if (layingOut !== attempt) return;
      layingOut = null;
      showLayingOut(false);
      toast(`Sheet layout failed: ${error}`);
    },
  );
  return false;
}

// A long layout keeps its notice showing, unless another notice took its place.
const LAYING_OUT_REMINDER_MS = 2000;

function keepSayingLayingOut(attempt) {
  later(LAYING_OUT_REMINDER_MS, () => {
    if (layingOut !== attempt) return;
    if (document.getElementById("toast").textContent === LAYING_OUT_NOTICE) {
      toast(LAYING_OUT_NOTICE);
    }
    keepSayingLayingOut(attempt);
  });
}

// One request at a time: the engine uses the machine's cores for each.
async function askForLayouts(requests) {
  const answers = [];
  for (const { request } of requests) {
    answers.push(keptAnswer(request, await invoke("lay_out_sheets", request)));
  }
  return answers;
}

function showLayingOut(shown) {
  const status = document.getElementById("package-laying-out");
  if (!status) return;
  status.textContent = LAYING_OUT_NOTICE;
  status.hidden = !shown;
}

function generated() {
  return jobDocument().generated;
}

export async function downloadDxfFiles() {
  if (Object.keys(generated()?.dxf ?? {}).length === 0 && !generatePackage()) return;
  const doc = jobDocument();
  const intoFolder = !["no bridge", "no folder"].includes(buildSaving(doc, bridgeAvailable()));
  // Each delivery starts without waiting for the one before; once all have ended, one notice
  // counts the files saved into the output folder tree.
  const delivered = doc.generated;
  const files = Object.entries(delivered.dxf);
  const paths = await Promise.all(files.map(([name, text]) => downloadText(name, text)));
  const savedPaths = paths.filter((path) => path !== null);
  const notice = savedFilesNotice(savedPaths);
  if (notice) toast(notice);
  // What now lies in the DXF folder, and the earlier build's leftovers moved aside.
  if (intoFolder && jobDocument() === doc) {
    const results = files.map(([fileName], index) =>
      paths[index] === null
        ? { fileName, dxf: true, error: "" }
        : { fileName, dxf: true, path: paths[index] },
    );
    recordDxfDelivery(doc, delivered, results);
  }
}

function downloadStored(member, fileName) {
  if (!generated()?.[member]) generatePackage();
  const text = generated()?.[member];
  if (!text) return;
  downloadText(fileName(jobDocument()), text);
}

export function downloadLabels() {
  downloadStored("labels", labelsFileName);
}

export function downloadReport() {
  downloadStored("report", reportFileName);
}

// Whether the stored package is what the job builds now.
function packageIsCurrent(doc) {
  const basis = packageRules.packageBasis(doc);
  for (const known of [built, checked]) {
    if (known?.generated === doc.generated && known.basis === basis) return known.matches;
  }
  const matches = packageRules.packageMatches(doc, doc.generated, { canLayOut: bridgeAvailable() });
  checked = { generated: doc.generated, basis, matches };
  return checked.matches;
}

// The state at the top and the file list follow the stored package, whichever way it came (a
// build, a restart, another job, an undo). Whether it is current is checked only while the
// screen is shown; the state is drawn again when it is shown next.
function drawPackageScreen(doc) {
  if (built && built.generated !== doc.generated) built = null;
  const shown = doc.activePage === "package";
  const present = packageRules.hasPackage(doc.generated);
  if (shown) drawPackageState(doc, { present, matches: present && packageIsCurrent(doc) });
  drawDxfNotes(doc, shown && present);
}

// The form the stored DXFs are in, and the pieces they leave without a label (counted while
// the package is what the job builds).
let tooSmall = { layout: null, count: 0 };

function drawDxfNotes(doc, shown) {
  const formOfFiles = packageRules.packageDxfForm(doc.generated);
  const form = document.getElementById("package-dxf-form");
  const onSheets = doc.generated?.sheetLayouts !== undefined;
  form.textContent = dxfFormNote(
    formOfFiles,
    unitSystem(doc.settings).name,
    onSheets ? sheetOutlineSetting(doc.settings) : null,
  );
  form.className = formOfFiles === "plain" ? "status waiting" : "muted";
  form.hidden = form.textContent === "";
  // Only the CAM form leaves labels out, so only its layout is counted.
  const layout = shown && formOfFiles === "cam" ? layoutOfStoredPackage(doc) : null;
  if (layout !== tooSmall.layout) {
    tooSmall = { layout, count: packageRules.piecesTooSmallForLabel(layout) };
  }
  const small = document.getElementById("package-too-small");
  small.textContent = tooSmallForLabelNote(tooSmall.count);
  small.hidden = small.textContent === "";
}

// The pictures follow the stored package; they are drawn only while the screen is shown, and
// drawn again only when the package changed.
let picturesOf = null;

function drawPictures(doc) {
  if (doc.activePage !== "package" || picturesOf === doc.generated) return;
  picturesOf = doc.generated;
  const files = Object.entries(doc.generated?.dxf ?? {});
  document.getElementById("package-previews-card").hidden = files.length === 0;
  const diagrams = diagramCards(doc);
  showDiagramHeading(diagrams !== null);
  const cards =
    diagrams ??
    files.map(([name, text]) =>
      text.length > DRAW_ON_REQUEST_LENGTH ? undrawnCardMarkup(name) : drawnCard(name),
    );
  setMarkup(document.getElementById("package-previews"), html`${cards}`);
}

// The cutting diagrams of a package laid out on sheets, identical sheets once; null when the
// stored package is not (or no longer) laid out on sheets by this cut list.
function diagramCards(doc) {
  const layout = layoutOfStoredPackage(doc);
  const sheetFiles = layout?.files.filter((file) => file.sheet) ?? [];
  if (sheetFiles.length === 0) return null;
  return distinctSheets(sheetFiles).map(({ file, numbers }) =>
    diagramCardMarkup(file, sheetPicture(file, layout, numbers), numbers, sheetCaption(file.sheet)),
  );
}

const PREVIEWS_HEADING = "DXF Previews";
const DIAGRAMS_HEADING = "Cutting Diagrams";

const PREVIEWS_CAPTION =
  "What each DXF holds, drawn from its text. Ctrl+wheel or pinch to zoom, drag to move, click a part to show its row in the cut list.";
const DIAGRAMS_CAPTION =
  "Each sheet as laid out, its waste shaded; identical sheets are shown once. Ctrl+wheel or pinch to zoom, drag to move, click a part to show its row in the cut list.";

function showDiagramHeading(diagrams) {
  document.getElementById("package-previews-heading").textContent = diagrams
    ? DIAGRAMS_HEADING
    : PREVIEWS_HEADING;
  document.getElementById("package-previews-caption").textContent = diagrams
    ? DIAGRAMS_CAPTION
    : PREVIEWS_CAPTION;
  document.getElementById("print-diagrams").hidden = !diagrams;
}

// The layout of the stored package while it is what the job builds now, kept with the package
// it belongs to; null for a package the page did not lay out (from an earlier job file).
let laidOut = null;

function layoutOfStoredPackage(doc) {
  if (laidOut?.generated === doc.generated) return laidOut.layout;
  const layout = packageIsCurrent(doc) ? packageRules.storedPackageLayout(doc) : null;
  laidOut = { generated: doc.generated, layout };
  return layout;
}

function drawnCard(fileName) {
  const doc = jobDocument();
  const layout = layoutOfStoredPackage(doc);
  const file = layout?.files.find((entry) => entry.fileName === fileName);
  const picture = file
    ? layoutPicture(file.placed, layout.labelsOf, file.sheet ?? null, { layout: layout.layout })
    : dxfPicture(doc.generated?.dxf?.[fileName] ?? "");
  return pictureCardMarkup(fileName, picture, { unit: ` ${jobUnits(doc.settings)}` });
}

// A click on a piece: its row in the cut list, when the package is still what the cut list
// builds (otherwise the pieces may no longer match the rows).
function showPieceRow(fileName, pieceIndex) {
  const doc = jobDocument();
  if (!packageIsCurrent(doc)) {
    toast(stateNotice(doc, false));
    return;
  }
  const row = packageRules.dxfPieceRows(doc)[fileName]?.[pieceIndex];
  if (row === undefined) return;
  go("production");
  focusCell(row, 0);
}

// The build printed labels come from: the stored package while it is what the job builds.
function buildToPrint(doc) {
  if (!packageRules.hasPackage(doc.generated)) return { notice: BUILD_FIRST_NOTICE };
  if (!packageIsCurrent(doc)) return { notice: stateNotice(doc, false) };
  return { stamp: buildStamp(doc.generated) };
}

export function initPackage({ saveJobFile }) {
  initLabelPrint(buildToPrint);
  initDiagramPrint(layoutOfStoredPackage);
  wirePictures(document.getElementById("package-previews"), showPieceRow, drawnCard);
  onChange(["generated", "page"], drawPictures);
  onChange(["job", "generated"], drawFileList);
  document.getElementById("package-regenerate").addEventListener("click", () => generatePackage());
  document.getElementById("download-dxfs").addEventListener("click", downloadDxfFiles);
  document.getElementById("download-labels").addEventListener("click", downloadLabels);
  document.getElementById("download-report").addEventListener("click", downloadReport);
  document.getElementById("package-save-job").addEventListener("click", () => saveJobFile());
  onChange(["job", "rows", "cells", "settings", "generated", "page"], drawPackageScreen);
  document.getElementById("package-open-folder").addEventListener("click", openSavedFolder);
}
