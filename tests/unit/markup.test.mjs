import { test } from "node:test";
import assert from "node:assert/strict";
import { html, isMarkup, setMarkup } from "../../src/app/markup.js";

test("every interpolated value is escaped, in text and in quoted attributes", () => {
  const cases = [
    ["<img src=x onerror=alert(1)>", "&lt;img src=x onerror=alert(1)&gt;"],
    ['" onmouseover="x', "&quot; onmouseover=&quot;x"],
    ["it's", "it&#39;s"],
    ["a & b", "a &amp; b"],
    ["&lt;", "&amp;lt;"],
    [0, "0"],
    [false, "false"],
    [undefined, ""],
    [null, ""],
  ];
  for (const [value, expected] of cases) {
    assert.equal(
      String(html`<b title="${value}">${value}</b>`),
      `<b title="${expected}">${expected}</b>`,
    );
  }
});

test("markup made by html`` nests as it is, alone or in a list; plain strings never do", () => {
  const items = ["<i>", "b"].map((text) => html`<li>${text}</li>`);
  assert.equal(String(html`<ul>${items}</ul>`), "<ul><li>&lt;i&gt;</li><li>b</li></ul>");
  assert.equal(String(html`<p>${["<i>", html`<i>x</i>`]}</p>`), "<p>&lt;i&gt;<i>x</i></p>");
  const lookalike = { text: "<script>", toString: () => "<script>" };
  assert.equal(String(html`${lookalike}`), "&lt;script&gt;");
});

test("setMarkup takes only markup made by html``", () => {
  const element = { innerHTML: "kept" };
  for (const value of ["<b>x</b>", { text: "<b>x</b>" }, null]) {
    assert.throws(() => setMarkup(element, value), TypeError);
  }
  assert.equal(element.innerHTML, "kept");
  setMarkup(element, html`<b>${"<x>"}</b>`);
  assert.equal(element.innerHTML, "<b>&lt;x&gt;</b>");
  assert.equal(isMarkup(html``), true);
});
