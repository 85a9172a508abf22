// The package screen: generating the production package and delivering its files.
import * as packageRules from "../engine/package.js";
import { downloadText } from "./delivery.js";
import { html, setMarkup } from "./markup.js";
import { toast } from "./notices.js";
import { commit, jobDocument } from "./store.js";

function showGenerated(caption, fileNames) {
  document.getElementById("package-caption").textContent = caption;
  const items = fileNames.map((name) => html`<li>${name}</li>`);
  setMarkup(document.getElementById("generated-files"), html`${items}`);
}

// "Build CNC Files", "Regenerate": builds and stores the package and shows the package screen.
// Returns false when there were no pieces to build from.
export function generatePackage() {
  const doc = jobDocument();
  const result = packageRules.generatePackage(doc);
  if (!result.ok) {
    toast(result.notice);
    return false;
  }
  showGenerated(result.caption, result.fileNames);
  doc.activePage = result.page;
  commit(["generated", "recent", "page"]);
  toast(result.notice);
  return true;
}

function generated() {
  return jobDocument().generated;
}

export function downloadDxfFiles() {
  if (Object.keys(generated()?.dxf ?? {}).length === 0 && !generatePackage()) return;
  // Each delivery starts without waiting for the one before.
  for (const [name, text] of Object.entries(generated().dxf)) downloadText(name, text);
}

function downloadStored(member, fileName) {
  if (!generated()?.[member]) generatePackage();
  const text = generated()?.[member];
  if (!text) return;
  downloadText(fileName(jobDocument()), text);
}

export function downloadLabels() {
  downloadStored("labels", packageRules.labelsFileName);
}

export function downloadReport() {
  downloadStored("report", packageRules.reportFileName);
}

export function initPackage({ saveJobFile }) {
  document.getElementById("download-dxfs").addEventListener("click", downloadDxfFiles);
  document.getElementById("download-labels").addEventListener("click", downloadLabels);
  document.getElementById("download-report").addEventListener("click", downloadReport);
  document.getElementById("package-save-job").addEventListener("click", () => saveJobFile());
}
