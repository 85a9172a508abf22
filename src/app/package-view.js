// The package screen: generating the production package and delivering its files.
import { app } from "./context.js";
import * as packageRules from "../engine/package.js";
import { safeText } from "../engine/values.js";
import { containingFolder, savedFilesNotice, savedFolderLine } from "../engine/saved-files.js";
import { invoke } from "../adapters/bridge.js";
import { downloadText, onSavedIntoOutputFolder } from "./delivery.js";
import { saveJobFile } from "./job-actions.js";

function showGenerated(caption, fileNames) {
  document.getElementById("package-caption").textContent = caption;
  document.getElementById("generated-files").innerHTML = fileNames
    .map((name) => `<li>${safeText(name)}</li>`)
    .join("");
}

// "Build CNC Files", "Regenerate": builds and stores the package and shows the package screen.
// Returns false when there were no pieces to build from.
export function generatePackage() {
  const result = packageRules.generatePackage(app.state);
  if (!result.ok) {
    app.toast(result.notice);
    return false;
  }
  showGenerated(result.caption, result.fileNames);
  app.refreshAll();
  app.go(result.page);
  app.toast(result.notice);
  return true;
}

function storedDxfCount() {
  return Object.keys(app.state.generated?.dxf ?? {}).length;
}

export async function downloadDxfFiles() {
  if (storedDxfCount() === 0 && !generatePackage()) return;
  // Each delivery starts without waiting for the one before; once all have ended, one notice
  // counts the files saved into the output folder tree.
  const deliveries = Object.entries(app.state.generated.dxf).map(([name, text]) =>
    downloadText(name, text),
  );
  const savedPaths = (await Promise.all(deliveries)).filter((path) => path !== null);
  const notice = savedFilesNotice(savedPaths);
  if (notice) app.toast(notice);
}

// The folder line under the caption: where the last saved file went, and a button to open it.
let lastSavedPath = null;

function showSavedFolder(savedPath) {
  lastSavedPath = savedPath;
  document.getElementById("package-saved-folder").textContent = savedFolderLine(
    containingFolder(savedPath),
  );
  document.getElementById("package-saved").hidden = false;
}

async function openSavedFolder() {
  if (lastSavedPath === null) return;
  try {
    await invoke("open_containing_folder", { path: lastSavedPath });
  } catch (error) {
    app.toast(`Could not open output folder: ${error}`);
  }
}

function downloadStored(member, fileName) {
  if (!app.state.generated?.[member]) generatePackage();
  const text = app.state.generated?.[member];
  if (!text) return;
  downloadText(fileName(app.state), text);
}

export function downloadLabels() {
  downloadStored("labels", packageRules.labelsFileName);
}

export function downloadReport() {
  downloadStored("report", packageRules.reportFileName);
}

export function initPackage() {
  document.getElementById("download-dxfs").addEventListener("click", downloadDxfFiles);
  document.getElementById("download-labels").addEventListener("click", downloadLabels);
  document.getElementById("download-report").addEventListener("click", downloadReport);
  document.getElementById("package-save-job").addEventListener("click", () => saveJobFile());
  document.getElementById("package-open-folder").addEventListener("click", openSavedFolder);
  onSavedIntoOutputFolder(showSavedFolder);
}
