// The package screen: generating the production package and delivering its files.
import * as packageRules from "../engine/package.js";
import { containingFolder, savedFilesNotice, savedFolderLine } from "../engine/saved-files.js";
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
import { downloadText, onSavedIntoOutputFolder } from "./delivery.js";
import { outputPlace } from "../engine/delivery.js";
import { labelsFileName, reportFileName } from "../engine/names.js";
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

const FIRST_CAPTION = "Generate the production package from the cut list.";

// Runtime only. `built`: the package generated in this page, as the caption and file list show
// it; `checked`: the last package compared with a rebuild. Both keep the basis they were
// made from, so a package is rebuilt to be checked only when what it is built from changed.
let built = null;
let checked = null;

function showGenerated(caption, fileNames) {
  document.getElementById("package-caption").textContent = caption;
  const items = fileNames.map((name) => html`<li>${name}</li>`);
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
  showGenerated(result.caption, result.fileNames);
  built = { generated: doc.generated, basis: packageRules.packageBasis(from), matches: true };
  doc.activePage = result.page;
  commit(["generated", "recent", "page"]);
  toast(notice);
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
  // Each delivery starts without waiting for the one before; once all have ended, one notice
  // counts the files saved into the output folder tree.
  const deliveries = Object.entries(generated().dxf).map(([name, text]) =>
    downloadText(name, text),
  );
  const savedPaths = (await Promise.all(deliveries)).filter((path) => path !== null);
  const notice = savedFilesNotice(savedPaths);
  if (notice) toast(notice);
}

// The folder line under the caption: where the last saved file went (this run only, like the
// caption), and a button that opens that folder. It belongs to the job whose files went there:
// another job in its place (a replacement, an edited name) hides it, and undo shows it again.
let lastSavedPath = null;
let savedPlace = null;

function showSavedFolderOf(doc) {
  const shown = lastSavedPath !== null && outputPlace(doc) === savedPlace;
  document.getElementById("package-saved").hidden = !shown;
}

function showSavedFolder(savedPath) {
  lastSavedPath = savedPath;
  savedPlace = outputPlace(jobDocument());
  document.getElementById("package-saved-folder").textContent = savedFolderLine(
    containingFolder(savedPath),
  );
  showSavedFolderOf(jobDocument());
}

async function openSavedFolder() {
  if (lastSavedPath === null) return;
  try {
    await invoke("open_containing_folder", { path: lastSavedPath });
  } catch (error) {
    toast(`Could not open output folder: ${error}`);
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
  checked = { generated: doc.generated, basis, matches: packageRules.packageMatches(doc) };
  return checked.matches;
}

// Another job's package (a new job, the sample job, an opened file) takes the caption and
// file list back to their first state; a package that no longer matches the job says so.
function drawPackageScreen(doc) {
  if (built && built.generated !== doc.generated) {
    built = null;
    document.getElementById("package-caption").textContent = FIRST_CAPTION;
    setMarkup(
      document.getElementById("generated-files"),
      html`<li class="muted">No package generated yet.</li>`,
    );
  }
  showSavedFolderOf(doc);
  const banner = document.getElementById("package-stale");
  const shown = doc.activePage === "package" && packageRules.hasPackage(doc.generated);
  banner.hidden = !shown || packageIsCurrent(doc);
  drawDxfNotes(doc, shown);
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
    toast(packageRules.STALE_PACKAGE_NOTICE);
    return;
  }
  const row = packageRules.dxfPieceRows(doc)[fileName]?.[pieceIndex];
  if (row === undefined) return;
  go("production");
  focusCell(row, 0);
}

export function initPackage({ saveJobFile }) {
  initLabelPrint();
  initDiagramPrint(layoutOfStoredPackage);
  wirePictures(document.getElementById("package-previews"), showPieceRow, drawnCard);
  onChange(["generated", "page"], drawPictures);
  document.getElementById("package-stale-text").textContent = packageRules.STALE_PACKAGE_NOTICE;
  document.getElementById("package-regenerate").addEventListener("click", () => generatePackage());
  document.getElementById("download-dxfs").addEventListener("click", downloadDxfFiles);
  document.getElementById("download-labels").addEventListener("click", downloadLabels);
  document.getElementById("download-report").addEventListener("click", downloadReport);
  document.getElementById("package-save-job").addEventListener("click", () => saveJobFile());
  onChange(["job", "rows", "cells", "settings", "generated", "page"], drawPackageScreen);
  document.getElementById("package-open-folder").addEventListener("click", openSavedFolder);
  onSavedIntoOutputFolder(showSavedFolder);
}
