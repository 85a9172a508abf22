// The package screen: generating the production package and delivering its files.
import * as packageRules from "../engine/package.js";
import { savedFilesNotice } from "../engine/saved-files.js";
import { bridgeAvailable } from "../adapters/bridge.js";
import { cancel as cancelTimer, later } from "../adapters/timers.js";
import { pieceRuns } from "../engine/cut-list.js";
import {
  LAYING_OUT_NOTICE,
  LAYOUT_CANCELLED_NOTICE,
  NEEDS_DESKTOP_NOTICE,
  sheetLayoutRequests,
  sheetLayoutsOn,
} from "../engine/layout/sheet-layout.js";
import { generatedFileLines, packageSheets } from "../engine/package-sheets.js";
import { downloadText } from "./delivery.js";
import { cuttingListFileName, labelsFileName, reportFileName } from "../engine/names.js";
import { buildSaving } from "../engine/package-saving.js";
import { recordDxfDelivery, writeBuild } from "./package-saving.js";
import { drawPackageState, openSavedFolder, stateNotice } from "./package-state-view.js";
import { buildStamp } from "../engine/package-state.js";
import { jobUnits, unitSystem } from "../engine/units.js";
import {
  doubtfulEntries,
  doubtfulPanel,
  failureEntry,
  refusalEntries,
  refusedPanel,
} from "../engine/build-stops.js";
import { dismissBuildPanel, initBuildPanel, showBuildPanel } from "./build-panel.js";
import { layOutOnce } from "./sheet-counts.js";
import { offcutsForLayouts } from "./offcuts/inventory.js";
import { layOutWithOffcuts } from "./offcuts/layout-stock.js";
import {
  DRAW_ON_REQUEST_LENGTH,
  dxfPicture,
  layoutPicture,
  pictureCardMarkup,
  sheetPicture,
} from "./dxf-picture.js";
import { wirePictures } from "./dxf-picture-view.js";
import { generatedFilesMarkup } from "./package-sheets-markup.js";
import { initSheetList, showPreviewList, showSheetList } from "./package-sheets-view.js";
import { focusCell } from "./grid/grid.js";
import { initDiagramPrint } from "./diagrams/print-view.js";
import { initLabelPrint } from "./labels/print-view.js";
import { initQuotePrint } from "./costs/quote-view.js";
import { initMarkCut } from "./offcuts/mark-cut.js";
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

// The stored package's files, drawn from the document, so a restart lists what it holds. A
// long package's sheet files are told per material once its sheets are known (the screen
// learns them when it draws them); those of one no longer laid out by this cut list, as one.
function drawFileList(doc) {
  const generated = doc.generated;
  const names = packageRules.hasPackage(generated)
    ? [
        ...Object.keys(generated.dxf ?? {}),
        ...(generated.labels ? [labelsFileName(doc)] : []),
        ...(generated.report ? [reportFileName(doc)] : []),
        ...(generated.cuttingList ? [cuttingListFileName(doc)] : []),
      ]
    : [];
  const list = document.getElementById("generated-files");
  if (names.length === 0) {
    setMarkup(list, html`<li class="muted">No package generated yet.</li>`);
    return;
  }
  // Only a package laid out on sheets has enough files to tell them per material.
  const known = laidOut?.generated === generated && Array.isArray(generated.sheetLayouts);
  const sheets = known ? sheetsOfStoredPackage(doc) : null;
  const lines = sheets ? generatedFileLines(names, sheets) : names.map((name) => ({ name }));
  setMarkup(list, generatedFilesMarkup(lines));
}

// "Build CNC Files", "Regenerate": builds and stores the package and shows the package screen.
// Rows that may not build as typed are named first, and nothing is built until the user says
// so. Returns false when nothing was built (yet).
export function generatePackage() {
  const entries = doubtfulEntries(jobDocument());
  if (entries.length === 0) return buildPackageNow();
  showBuildPanel(doubtfulPanel(entries), { buildAnyway: buildPackageNow });
  return false;
}

// A refusal is told by a notice and stays listed in the build panel, every row that causes
// it named; a cut list without pieces has nothing to list.
function refuse(doc, notice) {
  toast(notice);
  if (notice === packageRules.NO_PIECES_NOTICE) return;
  const entries = refusalEntries(doc);
  showBuildPanel(refusedPanel(entries.length > 0 ? entries : [failureEntry(notice)]));
}

function buildPackageNow() {
  const doc = jobDocument();
  if (sheetLayoutsOn(doc.settings)) return layOutSheetsThenBuild(doc);
  return storeBuilt(doc, packageRules.generatePackage(doc));
}

function storeBuilt(doc, result, from = doc, notice = result.notice) {
  if (!result.ok) {
    refuse(doc, result.notice);
    return false;
  }
  dismissBuildPanel();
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

// The sheet layouts asked for last; an earlier one that answers later is dropped, and so is
// one the user cancelled.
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
  endLayingOut();
  layingOut = attempt;
  attempt.progress = later(LAYOUT_PROGRESS_AFTER_MS, () => showLayingOut(attempt));
  toast(LAYING_OUT_NOTICE);
  keepSayingLayingOut(attempt);
  askForLayouts(asked.requests, attempt).then(
    (answers) => {
      if (layingOut !== attempt) return;
      endLayingOut();
      // Another job in the document's place: the layouts were for the one before.
      if (jobDocument() !== doc) return;
      storeBuilt(doc, packageRules.generatePackage(doc, undefined, answers, from), from);
    },
    (error) => {
      if (layingOut !== attempt) return;
      endLayingOut();
      refuse(doc, `Sheet layout failed: ${error}`);
    },
  );
  return false;
}

// A short layout ends before anything but its notice shows.
const LAYOUT_PROGRESS_AFTER_MS = 500;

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

// One request at a time: the engine uses the machine's cores for each. A layout the background
// counts already have (or are waiting for) is not asked again, so the package has the sheets
// the screens counted. A cancelled attempt asks for no more.
async function askForLayouts(requests, attempt) {
  const answers = [];
  const inventory = await offcutsForLayouts(attempt.doc.settings);
  for (const entry of requests) {
    if (layingOut !== attempt) break;
    answers.push(await layOutWithOffcuts(entry, inventory, layOutOnce));
  }
  return answers;
}

function showLayingOut(attempt) {
  if (layingOut !== attempt) return;
  document.getElementById("layout-progress-text").textContent = LAYING_OUT_NOTICE;
  document.getElementById("layout-progress").hidden = false;
}

function endLayingOut() {
  if (layingOut) cancelTimer(layingOut.progress);
  layingOut = null;
  document.getElementById("layout-progress").hidden = true;
}

// "Cancel" beside the progress: the package and its state stay as they were, and the answer
// still on its way is dropped when it comes.
function cancelLayingOut() {
  if (!layingOut) return;
  endLayingOut();
  toast(LAYOUT_CANCELLED_NOTICE);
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
  const sheets = sheetsOfStoredPackage(doc);
  showDiagramHeading(sheets.count > 0);
  if (sheets.count > 0) {
    const layout = layoutOfStoredPackage(doc);
    showSheetList(sheets, (file, numbers) => sheetPicture(file, layout, numbers));
  } else {
    const previews = files.map(([name, text]) => ({
      name,
      large: text.length > DRAW_ON_REQUEST_LENGTH,
    }));
    showPreviewList(previews, drawnCard);
  }
  // The file list knows the sheets now.
  drawFileList(doc);
}

// The sheets of a package laid out on sheets, as the screen lists them; none when the stored
// package is not (or no longer) laid out on sheets by this cut list.
let sheetsOf = { layout: undefined, sheets: null };

function sheetsOfStoredPackage(doc) {
  const layout = layoutOfStoredPackage(doc);
  if (sheetsOf.layout !== layout) {
    const files = layout?.files.filter((file) => file.sheet) ?? [];
    sheetsOf = { layout, sheets: packageSheets(files) };
  }
  return sheetsOf.sheets;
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
  initBuildPanel();
  initLabelPrint(buildToPrint);
  initDiagramPrint(layoutOfStoredPackage);
  initQuotePrint(buildToPrint);
  initMarkCut(layoutOfStoredPackage);
  initSheetList();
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
  document.getElementById("layout-cancel").addEventListener("click", cancelLayingOut);
}
