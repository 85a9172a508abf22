// The notice area: one line at the bottom right, shown for 2,300 ms; a new notice replaces the
// one showing and gets its own full time.
import { later, cancel } from "../adapters/timers.js";

export const noticeDuration = 2300;

let pendingHide = null;

export function toast(message) {
  const area = document.getElementById("toast");
  area.textContent = String(message ?? "");
  area.classList.add("show");
  cancel(pendingHide);
  pendingHide = later(noticeDuration, () => {
    pendingHide = null;
    area.classList.remove("show");
  });
}
