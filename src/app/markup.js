// The page's one way to make markup: html`<td>${value}</td>` escapes every interpolated value,
// so user or job-file text can only ever show as text. A value that is itself made by html``
// (or a list of them) is taken as it is; nothing else is.

import { safeText } from "../engine/values.js";

class Markup {
  constructor(text) {
    this.text = text;
  }

  toString() {
    return this.text;
  }
}

// Text escaped for element content and for quoted attribute values alike.
export function escapeText(value) {
  return safeText(value).replace(/"/g, "&quot;").replace(/'/g, "&#39;");
}

// Missing values draw nothing; everything else, true and false included, draws as its text.
function piece(value) {
  if (value instanceof Markup) return value.text;
  if (Array.isArray(value)) return value.map(piece).join("");
  if (value === undefined || value === null) return "";
  return escapeText(value);
}

export function html(strings, ...values) {
  let text = strings[0];
  values.forEach((value, index) => {
    text += piece(value) + strings[index + 1];
  });
  return new Markup(text);
}

export function isMarkup(value) {
  return value instanceof Markup;
}

// The only place markup enters the page: refuses anything not made by html``.
export function setMarkup(element, markup) {
  if (!isMarkup(markup)) throw new TypeError("setMarkup takes markup made by html``.");
  element.innerHTML = markup.text;
}

// One element made from markup, for a view that appends or wires it itself.
export function elementFrom(markup) {
  const template = document.createElement("template");
  setMarkup(template, markup);
  return template.content.firstElementChild;
}
