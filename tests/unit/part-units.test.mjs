import { test } from "node:test";
import assert from "node:assert/strict";
import {
  convertedDrawingsText,
  drawingUnits,
  mixedUnitMaterials,
  mixedUnitsQuestion,
} from "../../src/engine/parts/units.js";

const part = (partNumber, units) => ({ partNumber, units });
const row = (p, material) => ({ partNumber: p.partNumber, material, part: p });

test("drawing units: the five the analysis names, anything else unknown", () => {
  const cases = [
    ["mm", "mm"],
    ["in", "in"],
    ["ft", "ft"],
    ["", ""],
    ["inches", ""],
    [undefined, ""],
  ];
  for (const [units, expected] of cases) assert.equal(drawingUnits({ units }), expected, units);
  assert.equal(drawingUnits(null), "");
});

test("mixed units are found per material and name each drawing once", () => {
  const shelf = part("SHELF", "mm");
  const door = part("DOOR", "in");
  const jig = part("JIG", "");
  const side = part("SIDE", "mm");
  const rows = [
    row(shelf, "Maple Plywood"),
    row(door, "Maple Plywood"),
    row(shelf, "Maple Plywood"), // the same drawing from an edited job file
    row(jig, "Maple Plywood"), // states no units: nothing says it differs
    row(side, "MDF"),
    row(door, "Baltic Birch"),
    row(side, "Baltic Birch"),
  ];
  const mixed = mixedUnitMaterials(rows);
  assert.deepEqual(
    mixed.map(({ material, parts }) => [material, parts.map((p) => `${p.partNumber} ${p.units}`)]),
    [
      ["Maple Plywood", ["SHELF mm", "DOOR in"]],
      ["Baltic Birch", ["DOOR in", "SIDE mm"]],
    ],
  );
  assert.equal(
    mixedUnitsQuestion(mixed),
    "These DXFs would combine drawings made in different units:\n" +
      "Maple Plywood: SHELF (mm), DOOR (in).\n" +
      "Baltic Birch: DOOR (in), SIDE (mm).\n" +
      "Their sizes will not match in the combined file. Build anyway?",
  );
  assert.deepEqual(mixedUnitMaterials([row(shelf, "MDF"), row(jig, "MDF"), row(side, "MDF")]), []);
});

test("a build result names the drawings scaled to its file's unit", () => {
  const cases = [
    [
      [
        { partNumber: "SHELF", fromUnits: "mm", toUnits: "in" },
        { partNumber: "SIDE", fromUnits: "cm", toUnits: "in" },
      ],
      "Converted to in: SHELF (mm), SIDE (cm).",
    ],
    [[], ""],
    [undefined, ""],
  ];
  for (const [convertedDrawings, expected] of cases) {
    assert.equal(convertedDrawingsText({ convertedDrawings }), expected);
  }
});
