// Choosing the base folder of the output folder tree: the desktop app's folder dialog, or a
// text prompt when the page runs without the bridge or the dialog fails.
import { bridgeAvailable, invoke } from "../../adapters/bridge.js";
import { toast } from "../notices.js";
import { change, jobDocument } from "../store.js";

// The field is looked up when the answer arrives: the screen may have been redrawn meanwhile.
// The settings screen redraws its own field from the changed settings, whichever field asked.
function storeOutputFolder(inputId, folder) {
  const field = document.getElementById(inputId);
  if (field) field.value = folder;
  change("settings", (doc) => {
    doc.settings.outputFolder = folder;
  });
}

export async function browseOutputFolder(inputId) {
  if (bridgeAvailable()) {
    try {
      const folder = await invoke("pick_output_folder", {});
      if (typeof folder === "string" && folder !== "") {
        storeOutputFolder(inputId, folder);
        toast("Output folder selected.");
      }
      return;
    } catch (error) {
      console.error("Folder browse failed.", error);
    }
  }
  const answer = window.prompt(
    "Paste the folder path where Kerfwise should save output files:",
    jobDocument().settings.outputFolder ?? "",
  );
  if (answer === null) return;
  storeOutputFolder(inputId, answer.trim());
}
