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
  // Buttons, so a job opens on a click and on Enter.
  const lines = entries.map(
    (entry, index) =>
      html`<button type="button" class="recent" data-recent="${index}" title="Open ${entry.label}"><span><span class="recent-label">${entry.label}</span><small>${entry.date}</small></span><span class="recent-pieces">${entry.pieces || 0} pcs</span></button>`,
  );
  setMarkup(list, html`${lines}`);
}

// The quick-start buttons and the recent jobs; starting, loading and opening a job are handed
// in.
export function initHome({ newJob, loadSampleJob, openRecentJob }) {
  const quick = {
    newJob,
    production: () => go("production"),
    sample: loadSampleJob,
    parts: () => go("parts"),
  };
  for (const element of document.querySelectorAll("[data-quick]")) {
    element.addEventListener("click", () => quick[element.dataset.quick]());
  }
  document.getElementById("recent-jobs").addEventListener("click", (event) => {
    const line = event.target.closest?.("[data-recent]");
    if (line) openRecentJob(Number(line.dataset.recent));
  });
  onChange(["job", "settings"], (doc) => drawGreeting(doc));
  onChange("recent", drawRecentJobs);
}
