// "Mark as Cut" on the package screen: the offcuts the package's layouts used leave the
// inventory and the leftovers of its sheets (at least each material's smallest offcut) enter
// it, in one command; "Undo Mark as Cut" puts both back until the next job is marked. The
// document keeps only which codes went and came, so the marking is not made twice and the new
// offcuts' labels can be printed; the inventory itself stays in the database.
import { materialByName } from "../../engine/cut-list.js";
import { readLength } from "../../engine/length-reading.js";
import { filePrefix, packageCustomer, packageJobName } from "../../engine/names.js";
import { materialThickness } from "../../engine/stock/stock-sizes.js";
import { offcutLabels } from "../../engine/stock/offcut-labels.js";
import { packageLeftovers } from "../../engine/stock/offcut-leftovers.js";
import { showLabelSheets } from "../labels/print-view.js";
import { toast } from "../notices.js";
import { commit, jobDocument, onChange } from "../store.js";
import { inventoryAvailable, listOffcuts, markJobCut, undoMarkJobCut } from "./inventory.js";

let layoutOf = () => null;

function byId(id) {
  return document.getElementById(id);
}

function plural(count, word) {
  return `${count} ${word}${count === 1 ? "" : "s"}`;
}

// What the stored package takes from the inventory and gives it.
export function packageStock(layout) {
  const files = layout?.files.filter((file) => file.sheet) ?? [];
  const used = files.map((file) => file.sheet.offcut).filter((code) => code !== undefined);
  return { sheets: files.length, used, leftovers: packageLeftovers(files) };
}

function codesOf(list) {
  return (Array.isArray(list) ? list : [])
    .map((entry) => (typeof entry === "string" ? entry : entry?.code))
    .filter((code) => typeof code === "string");
}

function cardText(doc, stock) {
  const cut = doc.generated?.cut;
  if (cut) {
    return `Marked as cut: ${plural(cut.removed.length, "offcut")} taken from the inventory, ${plural(cut.added.length, "offcut")} put back.`;
  }
  const used =
    stock.used.length === 0
      ? "Uses no offcut"
      : `Uses ${plural(stock.used.length, "offcut")} (${stock.used.join(", ")})`;
  return `${used}; leaves ${plural(stock.leftovers.length, "offcut")} worth keeping. Mark as Cut once the sheets are cut.`;
}

function drawCard(doc) {
  const card = byId("offcuts-card");
  const layout = doc.activePage === "package" ? layoutOf(doc) : null;
  const stock = packageStock(layout);
  card.hidden = !inventoryAvailable() || stock.sheets === 0;
  if (card.hidden) return;
  const cut = doc.generated?.cut;
  byId("offcuts-card-text").textContent = cardText(doc, stock);
  byId("mark-cut").hidden = Boolean(cut);
  byId("undo-mark-cut").hidden = !cut;
  byId("print-offcut-labels").hidden = !cut || cut.added.length === 0;
}

// The inventory keeps a thickness as a length: given when the material's reads as one.
function withThickness(doc, leftovers) {
  return leftovers.map((leftover) => {
    const text = materialThickness(materialByName(doc, leftover.material));
    const thickness = text === "" ? 0 : readLength(text, doc.settings);
    return thickness > 0 ? { ...leftover, thickness } : leftover;
  });
}

async function markAsCut() {
  const doc = jobDocument();
  if (doc.generated?.cut) return;
  const layout = layoutOf(doc);
  const stock = packageStock(layout);
  if (stock.sheets === 0) return;
  const generated = doc.generated;
  try {
    const job = `${packageCustomer(doc)} - ${packageJobName(doc)}`;
    const answer = await markJobCut(
      doc.settings,
      job,
      stock.used,
      withThickness(doc, stock.leftovers),
    );
    // Another build in its place meanwhile: the marking stands in the inventory all the same.
    if (jobDocument() !== doc || doc.generated !== generated) return;
    doc.generated.cut = { removed: codesOf(answer?.removed), added: codesOf(answer?.added) };
    commit(["generated"]);
    toast(
      `Marked as cut: ${plural(doc.generated.cut.removed.length, "offcut")} taken from the inventory, ${plural(doc.generated.cut.added.length, "offcut")} added.`,
    );
  } catch (error) {
    toast(`Could not mark the job as cut: ${String(error)}`);
  }
}

async function undoMarkAsCut() {
  const doc = jobDocument();
  if (!doc.generated?.cut) return;
  try {
    await undoMarkJobCut(doc.settings);
    delete doc.generated.cut;
    commit(["generated"]);
    toast("Mark as Cut undone: the inventory is as it was.");
  } catch (error) {
    toast(`Could not undo Mark as Cut: ${String(error)}`);
  }
}

// The labels of the offcuts this job put back, as the inventory holds them now.
async function printOffcutLabels() {
  const doc = jobDocument();
  const codes = new Set(doc.generated?.cut?.added ?? []);
  try {
    const offcuts = (await listOffcuts(doc.settings)).filter((offcut) => codes.has(offcut.code));
    if (offcuts.length === 0) {
      toast("The offcuts this job put back are no longer in the inventory.");
      return;
    }
    showLabelSheets(
      doc,
      offcutLabels(offcuts, doc.settings),
      `${filePrefix(doc)} - Offcut Labels.pdf`,
    );
  } catch (error) {
    toast(`Could not read the offcut inventory: ${String(error)}`);
  }
}

export function initMarkCut(layoutOfStoredPackage) {
  layoutOf = layoutOfStoredPackage;
  byId("mark-cut").addEventListener("click", markAsCut);
  byId("undo-mark-cut").addEventListener("click", undoMarkAsCut);
  byId("print-offcut-labels").addEventListener("click", printOffcutLabels);
  onChange(["generated", "page", "settings"], drawCard);
}
