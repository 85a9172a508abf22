// The home screen: greeting and daily message, the Recent Jobs card and (through the
// statistics) the Current Job card; the quick-start buttons.
import { app } from "./context.js";
import { messagePool, dailyMessage } from "./message-pool.js";
import { safeText } from "../engine/values.js";

export function partOfDay(hour) {
  if (hour < 12) return "morning";
  if (hour < 17) return "afternoon";
  return "evening";
}

export function updateGreeting(now = new Date()) {
  const { state } = app;
  const settings = state.settings;
  const focus = settings.assistantMode === "Focus";
  const greet = settings.welcomeMessages === true && !focus;
  const name = state.job?.user || settings.defaultUser || "User";
  document.getElementById("greeting").textContent = greet
    ? `Good ${partOfDay(now.getHours())}, ${name}.`
    : "Kerfwise is ready.";

  const message = dailyMessage(messagePool(settings), now.getDate());
  const box = document.getElementById("daily-message");
  box.hidden = !(settings.dailyQuotes === true && !focus);
  box.innerHTML = `<strong>Today's Thought</strong><br>${safeText(message)}`;
}

export function updateRecentJobs() {
  const list = document.getElementById("recent-jobs");
  const entries = app.state.recentJobs ?? [];
  if (entries.length === 0) {
    list.innerHTML =
      '<p class="muted">Recent jobs will show here after you start or save work.</p>';
    return;
  }
  list.innerHTML = entries
    .map(
      (entry) =>
        `<div class="recent"><div><span class="recent-label">${safeText(entry.label)}</span>` +
        `<small>${safeText(entry.date)}</small></div>` +
        `<span class="recent-pieces">${safeText(entry.pieces || 0)} pcs</span></div>`,
    )
    .join("");
}

export function initHome({ newJob, loadSampleJob }) {
  const quick = {
    newJob: () => newJob(),
    production: () => app.go("production"),
    sample: () => loadSampleJob(),
    parts: () => app.go("parts"),
  };
  for (const element of document.querySelectorAll("[data-quick]")) {
    element.addEventListener("click", () => quick[element.dataset.quick]());
  }
}
