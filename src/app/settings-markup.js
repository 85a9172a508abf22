// Small markup builders for the settings panels. Every text that may come from the user or a
// job file goes through safeText; attribute values also escape quotes, since safeText alone
// leaves a quote free to end the attribute.
import { safeText, truthy } from "../engine/values.js";

export function safeAttr(value) {
  return safeText(value).replace(/"/g, "&quot;").replace(/'/g, "&#39;");
}

export function panelHeading(text) {
  return `<h2 class="settings-heading">${safeText(text)}</h2>`;
}

export function captionHtml(text) {
  return `<p class="settings-caption">${safeText(text)}</p>`;
}

// A text field whose every keystroke is applied to the setting `key`.
export function textFieldHtml(label, key, value, options = {}) {
  const id = options.id || `setting-${key}`;
  const placeholder = options.placeholder ? ` placeholder="${safeAttr(options.placeholder)}"` : "";
  return `<label class="settings-field" for="${id}"><span class="settings-label">${safeText(label)}</span>
    <input id="${id}" type="text" data-setting="${key}" value="${safeAttr(value ?? "")}"${placeholder} autocomplete="off" spellcheck="false"></label>`;
}

// A drop-down list; the entry whose value equals `current` is chosen. When none equals it,
// the list is drawn with nothing chosen (see markUnchosenSelects).
export function selectHtml(label, attrs, choices, current) {
  const id = attrs.id;
  const options = choices
    .map((choice) => {
      const value = typeof choice === "object" ? choice.value : choice;
      const text = typeof choice === "object" ? choice.label : choice;
      const chosen = String(value) === String(current ?? "") ? " selected" : "";
      return `<option value="${safeAttr(value)}"${chosen}>${safeText(text)}</option>`;
    })
    .join("");
  const attributes = Object.entries(attrs)
    .map(([name, value]) => `${name}="${safeAttr(value)}"`)
    .join(" ");
  return `<label class="settings-field" for="${id}"><span class="settings-label">${safeText(label)}</span>
    <select ${attributes}>${options}</select></label>`;
}

// A browser shows the first entry of a list that marks none as chosen; a setting that matches
// no entry must show none.
export function markUnchosenSelects(root) {
  for (const select of root.querySelectorAll("select")) {
    const anyChosen = Array.from(select.options).some((option) => option.defaultSelected);
    if (!anyChosen) select.selectedIndex = -1;
  }
}

export function switchHtml(key, settings) {
  const on = truthy(settings[key]);
  return `<button type="button" class="settings-switch${on ? " on" : ""}" role="switch" aria-checked="${on}" data-toggle="${key}"><span class="settings-switch-knob"></span></button>`;
}

// One row of a switch: bold label and caption at the left, the switch at the right.
export function switchRowHtml(label, caption, key, settings) {
  return `<div class="settings-switch-row"><div class="settings-switch-text"><strong id="switch-label-${key}">${safeText(label)}</strong>
    <span class="settings-caption">${safeText(caption)}</span></div>${switchHtml(key, settings).replace("<button ", `<button aria-labelledby="switch-label-${key}" `)}</div>`;
}
