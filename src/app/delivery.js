// The delivery chain for one named text file: into the output folder tree through the desktop
// bridge when an output folder is set, else a web-view download. Failures are only logged;
// a completed folder save is confirmed by a notice.
import { toast } from "./notices.js";
import { jobDocument } from "./store.js";
import { bridgeAvailable, invoke } from "../adapters/bridge.js";
import { downloadTextFile } from "../adapters/downloads.js";
import {
  deliverySteps,
  saveOutputFileArgs,
  savedNotice,
  FOLDER_SAVE_FAILED_LOG,
} from "../engine/delivery.js";

async function saveIntoOutputFolder(fileName, text) {
  try {
    const savedPath = await invoke(
      "save_output_file",
      saveOutputFileArgs(jobDocument(), fileName, text),
    );
    toast(savedNotice(fileName));
    console.log("Saved output:", savedPath);
    return savedPath;
  } catch (error) {
    console.warn(FOLDER_SAVE_FAILED_LOG, error);
    return null;
  }
}

// Resolves with the saved path when the file went into the output folder tree, else null.
export async function downloadText(fileName, text) {
  const steps = deliverySteps({
    bridgePresent: bridgeAvailable(),
    outputFolder: jobDocument().settings?.outputFolder,
  });
  for (const step of steps) {
    if (step === "folder") {
      const savedPath = await saveIntoOutputFolder(fileName, text);
      if (savedPath !== null) return savedPath;
    }
    if (step === "download") downloadTextFile(fileName, text);
  }
  return null;
}
