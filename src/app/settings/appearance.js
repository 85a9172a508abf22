// Themes, display scales and their application to the whole page through the root element's
// style variables: --accent and --accent2 (primary and secondary colour), --scale (the base
// text size is 14 px times it) and --grid-text (the cut-list grid's text size).
import { defaultSettings } from "../../engine/job/defaults.js";
import { toNumber, truthy } from "../../engine/values.js";

export const themes = [
  { name: "Kerfwise Blue", accent: "#2563eb", accent2: "#0f766e" },
  { name: "Shop Green", accent: "#0f766e", accent2: "#365314" },
  { name: "Graphite", accent: "#334155", accent2: "#0f766e" },
  { name: "Custom" },
];

export const displayScales = [
  { label: "Compact", value: 0.92 },
  { label: "Standard", value: 1 },
  { label: "Larger", value: 1.08 },
  { label: "Large Monitor", value: 1.18 },
  { label: "Extra Large", value: 1.28 },
];

export const { accent: defaultAccent, accent2: defaultAccent2 } = defaultSettings();

// A colour from a job file is placed into page-wide style variables; anything that is not a
// colour (an image address, say) would make the page fetch or break the look, so it counts
// as empty.
function colourOr(value, fallback) {
  const text = String(value ?? "").trim();
  if (text === "") return fallback;
  return globalThis.CSS && CSS.supports("color", text) ? text : fallback;
}

export function displayScale(settings) {
  const scale = toNumber(settings.fontScale);
  return scale > 0 ? scale : 1;
}

export function applySettings(doc) {
  const settings = doc?.settings ?? {};
  const root = document.documentElement;
  const scale = displayScale(settings);
  root.style.setProperty("--accent", colourOr(settings.accent, defaultAccent));
  root.style.setProperty("--accent2", colourOr(settings.accent2, defaultAccent2));
  root.style.setProperty("--scale", String(scale));
  root.style.setProperty("--grid-text", truthy(settings.denseGrid) ? "13px" : "14px");
}
