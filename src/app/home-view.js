// The home screen: greeting and daily message, the Recent Jobs card and (through the
// statistics) the Current Job card; the quick-start buttons.
import { messagePool, dailyMessage } from "./message-pool.js";
import { html, setMarkup } from "./markup.js";
import { go } from "./shell.js";
import { onChange } from "./store.js";

export function partOfDay(hour) {
  if (hour < 12) return "morning";
  if (hour < 17) return "afternoon";
  return "evening";
}

function drawGreeting(doc, now = new Date()) {
  const settings = doc.settings;
  const focus = settings.assistantMode === "Focus";
  const greet = settings.welcomeMessages === true && !focus;
  const name = doc.job?.user || settings.defaultUser || "User";
  document.getElementById("greeting").textContent = greet
    ? `Good ${partOfDay(now.getHours())}, ${name}.`
    : "Kerfwise is ready.";

  const message = dailyMessage(messagePool(settings), now.getDate());
  const box = document.getElementById("daily-message");
  box.hidden = !(settings.dailyQuotes === true && !focus);
  setMarkup(box, html`<strong>Today's Thought</strong><br>${message}`);
}

function drawRecentJobs(doc) {
  const list = document.getElementById("recent-jobs");
  const entries = doc.recentJobs ?? [];
  if (entries.length === 0) {
    setMarkup(
      list,
      html`<p class="muted">Recent jobs will show here after you start or save work.</p>`,
    );
    return;
  }
  const lines = entries.map(
    (entry) =>
      html`<div class="recent"><div><span class="recent-label">${entry.label}</span><small>${entry.date}</small></div><span class="recent-pieces">${entry.pieces || 0} pcs</span></div>`,
  );
  setMarkup(list, html`${lines}`);
}

// The quick-start buttons; starting and loading a job are handed in.
export function initHome({ newJob, loadSampleJob }) {
  const quick = {
    newJob,
    production: () => go("production"),
    sample: loadSampleJob,
    parts: () => go("parts"),
  };
  for (const element of document.querySelectorAll("[data-quick]")) {
    element.addEventListener("click", () => quick[element.dataset.quick]());
  }
  onChange(["job", "settings"], (doc) => drawGreeting(doc));
  onChange("recent", drawRecentJobs);
}
