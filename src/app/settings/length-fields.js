// Fields that hold a length or a sheet size: each shows how its text is read ("Read as 0.5 in")
// and refuses a text it cannot read, which then never reaches the settings (the setting keeps
// its value, and the note says so).
import {
  lengthSettingReading,
  sheetSideReading,
  sheetTextReading,
} from "../../engine/length-reading.js";
import { html } from "../markup.js";

// The note under a field, with the reading's words; a refusal is marked.
export function readingNote(id, reading) {
  const refused = reading.ok ? "" : " refused";
  return html`<span class="field-reading${refused}" id="${id}" data-reading-note aria-live="polite">${reading.note}</span>`;
}

// Writes a reading into the note of `input` (the one its aria-describedby names).
export function showReading(input, reading) {
  const note = document.getElementById(input.getAttribute("aria-describedby") ?? "");
  if (!note) return;
  note.textContent = reading.note;
  note.classList.toggle("refused", !reading.ok);
  input.toggleAttribute("aria-invalid", !reading.ok);
}

// How the text of a settings field is read, or null for a field that takes any text.
export function settingFieldReading(input, settings) {
  const kind = input.dataset.reading;
  if (kind === "length") return lengthSettingReading(input.dataset.setting, input.value, settings);
  if (kind === "sheet") return sheetTextReading(input.value, settings);
  return null;
}

// A material's sheet width or length field, blank taking `fallback`.
export function materialSideReading(input, settings, fallback) {
  return sheetSideReading(input.value, settings, fallback);
}
