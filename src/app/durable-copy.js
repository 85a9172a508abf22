// In the desktop window, a durable copy of the job document beside the Part Library: the web
// view writes local storage lazily, so an edit made just before the program is killed can be
// missing there at the next start. Each write of the document is handed to the host at most
// every 200 ms (the host writes it whole and flushes it to disk), at once when the page is
// hidden or unloaded, and the window asks for what is left when it closes. At start the newer
// of the local store and this copy is taken.
import { readSnapshot, snapshotText } from "../engine/job/persistence.js";
import { bridgeAvailable, invoke } from "../adapters/bridge.js";
import { flushWrites } from "./store.js";

const SPACING_MS = 200;

// Closed until the copy on disk has been read: before that, writing would replace a newer
// copy with the older document the local store gave.
let open = false;
let latest = null; // { text, sequence } of the last write of the document
let unsent = false;
let sending = null; // the record being written
let timer = null;
let lastSentAt = -Infinity;

function contentOf(record) {
  return snapshotText(record.text, record.sequence);
}

function send() {
  timer = null;
  if (!open || !unsent || sending) return;
  unsent = false;
  sending = latest;
  lastSentAt = Date.now();
  invoke("save_job_snapshot", { content: contentOf(sending) })
    .catch((error) => console.warn("The durable copy of the job could not be written.", error))
    .finally(() => {
      sending = null;
      schedule();
    });
}

function schedule() {
  if (!open || !unsent || sending || timer !== null) return;
  timer = setTimeout(send, Math.max(0, lastSentAt + SPACING_MS - Date.now()));
}

// A change of a large document may still wait for its write; it is taken first.
function sendNow() {
  flushWrites();
  if (timer !== null) clearTimeout(timer);
  timer = null;
  send();
}

// Called after every write of the document.
export function documentWritten(text, sequence) {
  latest = { text, sequence };
  unsent = true;
  schedule();
}

// What the window keeps when it closes: the copy's content when the last write may not have
// reached the disk yet, else null.
function unkeptJob() {
  flushWrites();
  if (!open || !latest || (!unsent && !sending)) return null;
  return contentOf(latest);
}

// The copy on disk as { sequence, document }, or null when there is none (or no window).
export async function readDurableCopy() {
  if (!bridgeAvailable()) return null;
  try {
    const text = await invoke("read_job_snapshot");
    return typeof text === "string" ? readSnapshot(text) : null;
  } catch (error) {
    console.warn("The durable copy of the job could not be read.", error);
    return null;
  }
}

// Starts keeping the copy, from the document's last write on. Called once the copy on disk
// has been read and the newer document taken.
export function keepDurableCopy() {
  if (!bridgeAvailable() || open) return;
  open = true;
  globalThis.kerfwiseUnkeptJob = unkeptJob;
  globalThis.addEventListener("pagehide", sendNow);
  globalThis.addEventListener("beforeunload", sendNow);
  schedule();
}
