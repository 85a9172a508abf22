// The last step of a print view: the host prints it to a PDF under the job's output folder
// (else Downloads) and the notice names the file it saved. The Qt window prints the page it
// shows; the loopback host, which cannot see the page, gets the print view as a document of its
// own. Outside the desktop app the browser's own print dialog prints.
import { hostPrintsMarkup, hostPrintsPages, invoke } from "../adapters/bridge.js";
import { savedNotice } from "../engine/delivery.js";
import { packageCustomer, packageJobName } from "../engine/names.js";
import { escapeText } from "./markup.js";
import { toast } from "./notices.js";

// The print view alone, as the page prints it: the same stylesheets (by their full addresses,
// the document being served from another path), the @page rule, the root's attributes (theme)
// and the body's class that hides everything but the view.
export function printViewDocument(view, title) {
  const root = document.documentElement;
  const rootAttributes = [...root.attributes]
    .map((attribute) => ` ${attribute.name}="${escapeText(attribute.value)}"`)
    .join("");
  const stylesheets = [...document.querySelectorAll('link[rel="stylesheet"]')]
    .map((link) => `<link rel="stylesheet" href="${escapeText(link.href)}" />`)
    .join("");
  const rules = [...document.querySelectorAll("style")]
    .map((style) => style.textContent)
    .filter((text) => !text.includes("</"))
    .map((text) => `<style>${text}</style>`)
    .join("");
  return (
    `<!doctype html><html${rootAttributes}><head><meta charset="utf-8" />` +
    `<title>${escapeText(title)}</title>${stylesheets}${rules}</head>` +
    `<body class="${escapeText(document.body.className)}">${view.outerHTML}</body></html>`
  );
}

// Only the browser's own print dialog: real printers, and its own "Save as PDF".
export function printWithDialog() {
  window.print();
}

// `what` names the printout in the failure notice ("the labels"); `category` is the output
// folder's subfolder, absent for the host's default; `view` is the shown print view.
export async function printShownPage(doc, { fileName, page, what, category, view }) {
  if (!hostPrintsPages()) {
    printWithDialog();
    return;
  }
  try {
    const path = await invoke("print_labels_to_pdf", {
      baseFolder: String(doc.settings?.outputFolder ?? ""),
      customer: packageCustomer(doc),
      job: packageJobName(doc),
      fileName,
      pageWidth: page.width,
      pageHeight: page.height,
      ...(category ? { category } : {}),
      ...(hostPrintsMarkup() ? { markup: printViewDocument(view, fileName) } : {}),
    });
    // The host may number the name when a file of that name is already in Downloads.
    const savedName =
      String(path ?? "")
        .split(/[\\/]/)
        .pop() || fileName;
    toast(savedNotice(savedName));
  } catch (error) {
    toast(`Could not print ${what}: ${String(error)}`);
  }
}
