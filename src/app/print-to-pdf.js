// The last step of a print view: in the desktop window the host prints the page to a PDF
// under the job's output folder (else Downloads) and the notice names the file it saved; in a
// browser (the loopback host's window included) the browser's own print dialog prints it.
import { hostPrintsPages, invoke } from "../adapters/bridge.js";
import { savedNotice } from "../engine/delivery.js";
import { packageCustomer, packageJobName } from "../engine/names.js";
import { toast } from "./notices.js";

// `what` names the printout in the failure notice ("the labels"); `category` is the output
// folder's subfolder, absent for the host's default.
export async function printShownPage(doc, { fileName, page, what, category }) {
  if (!hostPrintsPages()) {
    window.print();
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
