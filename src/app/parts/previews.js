// Pictures of stored drawings: each stored part's vector preview is asked of the native side
// once and kept while the page runs, then drawn as an inline SVG thumbnail that grows while it
// is hovered or after a click.
import { bridgeAvailable, invoke } from "../../adapters/bridge.js";
import { prepareDrawingsArg } from "../../engine/parts/part-job.js";
import { html } from "../markup.js";
import { jobDocument } from "../store.js";

// libraryKey -> { state: "loading" | "ready" | "failed", preview, prepared }
const previews = new Map();

// The preview of a key when it has arrived; otherwise, when `ask` is set, starts asking for it.
// `arrived(key)` runs once the answer (or its failure) is in. Pictures are asked for only while
// the screen is shown, so the page's start costs no native work for them.
export function previewOf(key, arrived, ask = true) {
  if (!key || !bridgeAvailable()) return { state: "failed" };
  const prepare = prepareDrawingsArg(jobDocument().settings);
  const prepared = prepare.prepareDrawings === true;
  const known = previews.get(key);
  // A picture drawn before preparing was switched on or off is asked for again.
  if (known && known.prepared === prepared) return known;
  if (!ask) return known ?? { state: "loading" };
  const entry = { state: "loading", prepared };
  previews.set(key, entry);
  invoke("preview_library_part", { libraryKey: key, ...prepare }).then(
    (preview) => {
      entry.state = "ready";
      entry.preview = preview;
      arrived(key);
    },
    (error) => {
      console.warn("Could not draw the stored DXF", key, error);
      entry.state = "failed";
      arrived(key);
    },
  );
  return entry;
}

export function forgetPreview(key) {
  previews.delete(key);
}

function number(value) {
  return Number.isFinite(value) ? value : 0;
}

// The view box with a small margin; a drawing of no width or height still gets a square.
function viewBox(preview) {
  const width = number(preview.width);
  const height = number(preview.height);
  const size = Math.max(width, height) || 1;
  const margin = size * 0.04;
  const w = Math.max(width, size * 0.02) + 2 * margin;
  const h = Math.max(height, size * 0.02) + 2 * margin;
  const x = number(preview.minX) - margin - (w - 2 * margin - width) / 2;
  const y = number(preview.minY) - margin - (h - 2 * margin - height) / 2;
  return { box: `${x} ${y} ${w} ${h}`, dot: size * 0.012 };
}

function drawing(preview) {
  const { box, dot } = viewBox(preview);
  const boxes = (preview.boxes ?? []).map(
    ([x, y, w, h]) =>
      html`<rect class="text-box" x="${x}" y="${y}" width="${w}" height="${h}"></rect>`,
  );
  const points = (preview.points ?? []).map(
    ([x, y]) => html`<circle cx="${x}" cy="${y}" r="${dot}"></circle>`,
  );
  return html`<svg viewBox="${box}" preserveAspectRatio="xMidYMid meet" aria-hidden="true"
    ><path d="${preview.path ?? ""}"></path>${boxes}${points}</svg
  >`;
}

function partialNote(preview) {
  const missing = (preview.notDrawn ?? []).join(", ");
  return missing === ""
    ? "Only part of this drawing could be drawn."
    : `Not drawn: ${missing}. The picture shows what could be drawn.`;
}

// The thumbnail button of one stored part, by its key.
export function thumbnailMarkup(key, entry) {
  if (entry.state === "ready" && entry.preview) {
    const preview = entry.preview;
    const partial = preview.complete !== true;
    return html`<button type="button" class="${partial ? "thumb partial" : "thumb"}"
      data-thumb-key="${key}" title="${partial ? partialNote(preview) : "Click to keep it large"}"
      >${drawing(preview)}<span class="thumb-large">${drawing(preview)}</span>${
        partial ? html`<span class="partial-mark">!</span>` : ""
      }</button
    >`;
  }
  const text = entry.state === "loading" ? "…" : "—";
  return html`<span class="thumb" data-thumb-key="${key}"
    ><span class="empty-thumb">${text}</span></span
  >`;
}
