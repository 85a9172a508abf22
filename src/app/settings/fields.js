// Small markup builders for the settings panels, all made with html``, which escapes every value.
import { truthy } from "../../engine/values.js";
import { html } from "../markup.js";
import { readingNote } from "./length-fields.js";

export function panelHeading(text) {
  return html`<h2 class="settings-heading">${text}</h2>`;
}

export function caption(text) {
  return html`<p class="settings-caption">${text}</p>`;
}

// A text field whose every keystroke is applied to the setting `key`. With `reading` ("length"
// or "sheet"), the field's text is read as that and the note under it says how.
export function textField(label, key, value, options = {}) {
  const id = options.id || `setting-${key}`;
  const placeholder = options.placeholder ? html` placeholder="${options.placeholder}"` : "";
  const reading = options.reading
    ? html` data-reading="${options.reading.kind}" aria-describedby="${id}-reading"`
    : "";
  const note = options.reading ? readingNote(`${id}-reading`, options.reading) : "";
  return html`<label class="settings-field" for="${id}"><span class="settings-label">${label}</span>
    <input id="${id}" type="text" data-setting="${key}" value="${value ?? ""}"${placeholder}${reading} autocomplete="off" spellcheck="false">${note}</label>`;
}

// A drop-down list; the entry whose value equals `current` is chosen. When none equals it,
// the list is drawn with nothing chosen (see markUnchosenSelects).
export function selectField(label, attrs, choices, current) {
  const options = choices.map((choice) => {
    const value = typeof choice === "object" ? choice.value : choice;
    const text = typeof choice === "object" ? choice.label : choice;
    const chosen = String(value) === String(current ?? "") ? html` selected` : "";
    return html`<option value="${value}"${chosen}>${text}</option>`;
  });
  const attributes = Object.entries(attrs).map(([name, value]) => html` ${name}="${value}"`);
  return html`<label class="settings-field" for="${attrs.id}"><span class="settings-label">${label}</span>
    <select${attributes}>${options}</select></label>`;
}

// A browser shows the first entry of a list that marks none as chosen; a setting that matches
// no entry must show none.
export function markUnchosenSelects(root) {
  for (const select of root.querySelectorAll("select")) {
    const anyChosen = Array.from(select.options).some((option) => option.defaultSelected);
    if (!anyChosen) select.selectedIndex = -1;
  }
}

// One row of a switch: bold label and caption at the left, the switch at the right.
export function switchRow(label, text, key, settings) {
  const on = truthy(settings[key]);
  return html`<div class="settings-switch-row"><div class="settings-switch-text"><strong id="switch-label-${key}">${label}</strong>
    <span class="settings-caption">${text}</span></div><button aria-labelledby="switch-label-${key}" type="button" class="settings-switch${on ? " on" : ""}" role="switch" aria-checked="${on}" data-toggle="${key}"><span class="settings-switch-knob"></span></button></div>`;
}
