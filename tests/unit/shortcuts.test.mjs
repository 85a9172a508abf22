import { test } from "node:test";
import assert from "node:assert/strict";
import { shortcutLabel, shortcutTitle } from "../../src/engine/shortcuts.js";

test("Ctrl or Meta with S, O or N asks for the job file actions; other chords ask for nothing", () => {
  const press = (key, modifiers = {}) => ({ key, ctrlKey: true, ...modifiers });
  const cases = [
    [press("s"), "Save Job"],
    [press("S"), "Save Job"],
    [press("o"), "Open Job File"],
    [press("n"), "New Job"],
    [{ key: "s", metaKey: true }, "Save Job"],
    [{ key: "s" }, null],
    [press("s", { shiftKey: true }), null],
    [press("o", { altKey: true }), null],
    [press("s", { repeat: true }), null],
    [press("c"), null],
    [press("d"), null],
    [press("Control"), null],
  ];
  for (const [event, expected] of cases) {
    assert.equal(shortcutLabel(event), expected, JSON.stringify(event));
  }
});

test("buttons with a shortcut name it in their tooltip", () => {
  assert.equal(shortcutTitle("Save Job"), "Save Job (Ctrl+S)");
  assert.equal(shortcutTitle("Open Job File"), "Open Job File (Ctrl+O)");
  assert.equal(shortcutTitle("New Job"), "New Job (Ctrl+N)");
  assert.equal(shortcutTitle("Build CNC Files"), null);
});
