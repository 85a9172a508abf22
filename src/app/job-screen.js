// The job screen's buttons.
import { app } from "./context.js";
import { startBuilding } from "./job-actions.js";

export function initJobScreen() {
  document.getElementById("job-cancel").addEventListener("click", () => app.go("home"));
  document.getElementById("job-start").addEventListener("click", () => startBuilding());
}
