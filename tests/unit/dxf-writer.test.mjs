import { test } from "node:test";
import assert from "node:assert/strict";
import {
  buildDxf,
  dxfLabelEntities,
  dxfSafeText,
  fitTextHeight,
  line,
} from "../../src/engine/dxf/writer.js";
import {
  dxfLayoutSettings,
  layOutInRows as dxfLayout,
} from "../../src/engine/layout/package-layout.js";
import { defaultSettings } from "../../src/engine/job/defaults.js";

function piece(cells) {
  return {
    part: "",
    material: "MDF",
    type: "",
    qty: "1",
    width: 10,
    length: 20,
    front: "",
    back: "",
    left: "",
    right: "",
    notes: "",
    ...cells,
  };
}

const ALL_EDGES = { front: "X", back: "X", left: "X", right: "X" };

// Reads the entities of a DXF text back as records of group code to value.
function entities(dxfText) {
  const lines = dxfText.split("\n");
  const found = [];
  for (let i = 4; i < lines.length - 1; i += 2) {
    if (lines[i] === "0") found.push({ type: lines[i + 1] });
    else found.at(-1)[lines[i]] = lines[i + 1];
  }
  return found.filter((entity) => entity.type === "LINE" || entity.type === "TEXT");
}

function labelRecords(p) {
  const layout = dxfLayoutSettings(defaultSettings());
  const text = dxfLabelEntities(p, 0, 0, p.width, p.length, layout);
  return entities(`0\nSECTION\n2\nENTITIES\n${text}\n0\nENDSEC\n0\nEOF\n`).map((e) =>
    [e["10"], e["20"], e["40"], e["1"]].join(", "),
  );
}

test("the worked label examples come out digit for digit", () => {
  const cases = [
    [
      piece({
        part: "Upper Door",
        width: 14.75,
        length: 30,
        ...ALL_EDGES,
        notes: "Label face side",
      }),
      [
        "0.75, 10.25, 1.25, Upper Door",
        "0.75, 8.188, 1.25, 14.75 x 30",
        "0.75, 6.125, 1.25, EB: All 4",
        "0.75, 4.063, 1.25, Label face side",
      ],
    ],
    [
      piece({ part: "Toe Kick", width: 4.5, length: 96, notes: "Paint grade" }),
      [
        "0.36, 3.376, 0.855, Toe Kick",
        "0.36, 2.116, 0.764, 4.5 x 96",
        "0.36, 0.856, 0.764, Paint grade",
      ],
    ],
    [
      piece({ part: "Filler", width: 1.5, length: 3, ...ALL_EDGES, notes: "Paint grade" }),
      ["0.25, 1.075, 0.246, Filler", "0.25, 0.712, 0.22, 1.5 x 3", "0.25, 0.349, 0.22, EB: All 4"],
    ],
  ];
  for (const [p, expected] of cases) assert.deepEqual(labelRecords(p), expected, p.part);
});

test("fitTextHeight takes the smallest of the limits, never below 0.08", () => {
  assert.ok(
    Math.abs(fitTextHeight(["a", "b", "c", "Paint grade"], 2.5, 1, 1.65, 0.22, 1.25) - 1 / 6.6) <
      1e-12,
  );
  assert.equal(fitTextHeight(["x"], 100, 100, 1.65, 0.22, 1.25), 1.25);
  assert.equal(fitTextHeight(["x".repeat(500)], 0.1, 0.1, 1.65, 0.22, 1.25), 0.08);
});

test("the layout example places corners in rows of two", () => {
  const layout = { ...dxfLayoutSettings(defaultSettings()), partsPerRow: 2 };
  const pieces = [10, 10, 5, 10, 10].map((width) => piece({ width, length: 20 }));
  assert.deepEqual(
    dxfLayout(pieces, layout).map(({ x, y }) => [x, y]),
    [
      [0, 0],
      [22, 0],
      [0, 15],
      [22, 15],
      [0, 30],
    ],
  );
});

test("layout settings apply their fallbacks and limits", () => {
  const cases = [
    [{ dxfSpacing: 0 }, "spacing", 2],
    [{ dxfSpacing: "abc" }, "spacing", 2],
    [{ dxfSpacing: -1 }, "spacing", -1],
    [{ dxfSpacing: "1.5" }, "spacing", 1.5],
    [{ partsPerRow: 0 }, "partsPerRow", 14],
    [{ partsPerRow: "many" }, "partsPerRow", 14],
    [{ partsPerRow: -5 }, "partsPerRow", 1],
    [{ partsPerRow: "3.7" }, "partsPerRow", 3],
    [{ dxfLabelLineSpacing: 1 }, "lineSpacing", 1.25],
    [{ dxfLabelLineSpacing: "" }, "lineSpacing", 1.65],
    [{ dxfLabelMax: 0.1 }, "maxHeight", 0.35],
    [{ dxfLabelMax: 0 }, "maxHeight", 1.25],
    [{ dxfLabelMin: 0.01 }, "minHeight", 0.1],
    [{ dxfLabelMin: "0" }, "minHeight", 0.22],
  ];
  for (const [settings, key, expected] of cases) {
    const layout = dxfLayoutSettings({ ...defaultSettings(), ...settings });
    assert.equal(layout[key], expected, JSON.stringify(settings));
  }
});

test("an empty piece list gives the bare section", () => {
  assert.equal(buildDxf([], defaultSettings()), "0\nSECTION\n2\nENTITIES\n0\nENDSEC\n0\nEOF\n");
});

test("a rectangle is four LINEs on CUT in order bottom, right, top, left", () => {
  const settings = { ...defaultSettings(), includeDxfText: false };
  const text = buildDxf(
    [piece({ width: 10, length: 20 }), piece({ width: 5.5, length: 8 })],
    settings,
  );
  assert.ok(text.endsWith("0\nENDSEC\n0\nEOF\n") && !text.includes("\r"));
  const found = entities(text);
  assert.equal(found.length, 8);
  assert.ok(
    found.every((e) => e.type === "LINE" && e["8"] === "CUT" && e["30"] === "0" && e["31"] === "0"),
  );
  const ends = found.map((e) => [e["10"], e["20"], e["11"], e["21"]].join(" "));
  assert.deepEqual(ends, [
    "0 0 20 0",
    "20 0 20 10",
    "20 10 0 10",
    "0 10 0 0",
    "22 0 30 0",
    "30 0 30 5.5",
    "30 5.5 22 5.5",
    "22 5.5 22 0",
  ]);
});

test("the fifteenth piece starts a second row at x = 0 with default settings", () => {
  const pieces = Array.from({ length: 15 }, () => piece({ width: 10, length: 20 }));
  const corners = dxfLayout(pieces, dxfLayoutSettings(defaultSettings()));
  assert.deepEqual(corners[13], { x: 13 * 22, y: 0 });
  assert.deepEqual(corners[14], { x: 0, y: 15 });
});

test("a negative width draws below the row, gets no label and does not raise the row", () => {
  const settings = { ...defaultSettings(), partsPerRow: 1 };
  const text = buildDxf(
    [piece({ width: -4, length: 20, part: "Odd" }), piece({ width: 6 })],
    settings,
  );
  const found = entities(text);
  assert.equal(found.filter((e) => e.type === "TEXT" && e["1"] === "Odd").length, 0);
  assert.equal(found[1]["21"], "-4");
  const secondRowBottom = found.find((e, i) => i > 3 && e.type === "LINE");
  assert.equal(secondRowBottom["20"], "5", "0 + row height 0 + spacing 2 + gap 3");
});

test("label text is cleaned for DXF value lines", () => {
  const cases = [
    ["Upper\r\n\nDoor", "Upper Door"],
    ["{Shelf}", "Shelf"],
    ["Café ✓ 2", "Caf  2"],
    ["  pad  ", "pad"],
    ["é✓\n", ""],
    [null, ""],
  ];
  for (const [value, expected] of cases) assert.equal(dxfSafeText(value), expected, String(value));
  const text = buildDxf([piece({ part: "Dräwer {A}", notes: "✓✓" })], defaultSettings());
  const values = entities(text)
    .filter((e) => e.type === "TEXT")
    .map((e) => e["1"]);
  assert.deepEqual(values, ["Drwer A", "10 x 20", ""]);
});

// The writer reuses what the piece before wrote (the row heights, the label's lines); every
// piece must still come out as it does written on its own at its corner.
test("each piece is written as it is alone, wherever the pieces of one row wrap", () => {
  const settings = { ...defaultSettings(), partsPerRow: "3" };
  const layout = dxfLayoutSettings(settings);
  const door = piece({ part: "Door", width: 14.75, length: 30, ...ALL_EDGES, notes: "Grain" });
  const shelf = piece({ part: "Shelf", width: 11.875, length: 22.5, front: "X" });
  const pieces = [
    // One row of five pieces: it wraps onto the next layout row with its label unchanged.
    ...Array.from({ length: 5 }, () => ({ ...door })),
    // The same label text, narrower: the top and the label's heights change in a layout row.
    { ...door, width: 9.5 },
    { ...door, width: 9.5 },
    shelf,
    // A piece without a label between two with the same one.
    piece({ part: "Sliver", width: -2, length: 10 }),
    { ...shelf },
    { ...door, width: 1e-9 },
  ];
  const corners = dxfLayout(pieces, layout);
  const alone = pieces.flatMap((p, index) => {
    const { x, y } = corners[index];
    const [w, l] = [p.width, p.length];
    const label = dxfLabelEntities(p, x, y, w, l, layout);
    return [
      line(x, y, x + l, y),
      line(x + l, y, x + l, y + w),
      line(x + l, y + w, x, y + w),
      line(x, y + w, x, y),
      ...(label === "" ? [] : [label]),
    ];
  });
  const expected = ["0\nSECTION\n2\nENTITIES", ...alone, "0\nENDSEC\n0\nEOF", ""].join("\n");
  assert.equal(buildDxf(pieces, settings), expected);
});
