// The question "Build CNC Files" asks when rows may not build as typed: how many rows, the
// first few with their reasons, "Show First" (to the first doubtful cell) and "Build Anyway".
// Keyboard: the focus starts on "Show First", Tab stays between the two buttons, Escape
// closes without building.
import { doubtSummary } from "../engine/doubtful-rows.js";
import { elementFrom, html } from "./markup.js";

let open = null;

function dialogMarkup({ heading, lines, more }) {
  return html`<div id="build-check" class="overlay">
    <div
      class="dialog build-check"
      role="alertdialog"
      aria-modal="true"
      aria-labelledby="build-check-title"
      aria-describedby="build-check-lines"
    >
      <h2 id="build-check-title">${heading}</h2>
      <p class="muted">Check them before the files go to the CNC.</p>
      <ul id="build-check-lines">
        ${lines.map((line) => html`<li>${line}</li>`)}
      </ul>
      ${more ? html`<p id="build-check-more" class="muted">${more}</p>` : ""}
      <div class="button-row">
        <button type="button" id="build-check-show" class="btn primary">Show First</button>
        <button type="button" id="build-check-anyway" class="btn">Build Anyway</button>
      </div>
    </div>
  </div>`;
}

export function closeBuildCheck() {
  if (!open) return;
  const { overlay, returnFocus, holdFocus } = open;
  open = null;
  document.removeEventListener("focusin", holdFocus);
  overlay.remove();
  if (returnFocus?.isConnected) returnFocus.focus();
}

function keepFocusInside(event, buttons) {
  const at = buttons.indexOf(document.activeElement);
  const next = event.shiftKey ? at - 1 : at + 1;
  event.preventDefault();
  buttons[(next + buttons.length) % buttons.length].focus();
}

// Shows the question for `found` (doubtfulRows); `showFirst(target)` and `buildAnyway()` run
// after it closes.
export function askBeforeBuilding(found, { showFirst, buildAnyway }) {
  closeBuildCheck();
  const summary = doubtSummary(found);
  const overlay = elementFrom(dialogMarkup(summary));
  document.body.append(overlay);
  const show = overlay.querySelector("#build-check-show");
  // A redraw still pending from before (the grid putting the focus back on its cell) must not
  // take the keyboard away from the question while it is open, nor move it off the button the
  // user had reached.
  let held = show;
  const holdFocus = (event) => {
    if (overlay.contains(event.target)) held = event.target;
    else held.focus();
  };
  open = { overlay, returnFocus: document.activeElement, holdFocus };
  document.addEventListener("focusin", holdFocus);
  const anyway = overlay.querySelector("#build-check-anyway");
  const buttons = [show, anyway];
  show.addEventListener("click", () => {
    open.returnFocus = null;
    closeBuildCheck();
    showFirst(summary.target);
  });
  anyway.addEventListener("click", () => {
    closeBuildCheck();
    buildAnyway();
  });
  overlay.addEventListener("keydown", (event) => {
    if (event.key === "Escape") {
      event.preventDefault();
      closeBuildCheck();
    } else if (event.key === "Tab") keepFocusInside(event, buttons);
  });
  show.focus();
}
