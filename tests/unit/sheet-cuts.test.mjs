// A panel saw's cuts from the page's side: the numbers the cuts go by, the lines of a sheet's
// cutting list, kept cuts that do not read, the job's cutting list CSV, the report's figures
// and the CUTS layer of the sheet files (off in the CAM form, as ezdxf reads it).
import { describe, test } from "node:test";
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { pieceRuns } from "../../src/engine/cut-list.js";
import { cuttingListCsv } from "../../src/engine/cutting-list.js";
import { freshDocument } from "../../src/engine/job/defaults.js";
import {
  alikeText,
  cutNumbers,
  sawCutLines,
  sheetCutLines,
  sheetCutsOf,
  yieldsText,
} from "../../src/engine/layout/sheet-cuts.js";
import {
  keptAnswer,
  sheetLayoutRequests,
  sheetPackageLayout,
} from "../../src/engine/layout/sheet-layout.js";
import { checkedPackage } from "../../src/engine/package.js";
import { packageFiles } from "../../src/engine/package-saving.js";
import { outputCategoryForName } from "../../src/engine/delivery.js";
import { fakeLayOutSheets } from "../support/fake-sheet-engine.mjs";
import { cutListRow, fixedClock } from "../support/fixtures.mjs";

// A cut as the engine writes one; only what numbering and listing read.
const cut = (stage, parent = null, more = {}) => ({
  stage,
  at: 10,
  along: stage % 2 === 1 ? "length" : "width",
  from: [0, 0],
  to: [0, 10],
  repeat: 1,
  parent,
  pieces: [],
  ...more,
});

const trims = [cut(0), cut(0), cut(0), cut(0)];

// The engine's documented example: one rip, crosscut twice alike and once more, each of the two
// alike strips cut once more (on both), the last strip cut once.
const example = [
  ...trims,
  cut(1, null, { pieces: [0, 1, 2, 3, 4] }),
  cut(2, 4, { repeat: 2, pieces: [0, 1, 2, 3] }),
  cut(2, 4, { pieces: [4] }),
  cut(3, 5, { times: 2, pieces: [0, 2], rest: [1, 3] }),
  cut(3, 6, { pieces: [4] }),
];

describe("cut numbers", () => {
  test("trims, strips, the strips of strips, alike cuts and what is left past a strip", () => {
    const cases = [
      ["the engine's example", example, ["T1", "T2", "T3", "T4", "1", "1a–1b", "1c", "1a1", "1c1"]],
      [
        // Three alike rips, a fourth; strip 1–3 crosscut once (on each); strip 4 crosscut twice
        // alike, the rest past them cut once; the rest past rip 4 (strip 5) crosscut.
        "alike strips and rests",
        [
          cut(1, null, { repeat: 3 }),
          cut(1),
          cut(2, 0),
          cut(2, 1, { repeat: 2 }),
          cut(3, 3, { inRest: true }),
          cut(2, 1, { inRest: true }),
        ],
        ["1–3", "4", "1a", "4a–4b", "4c1", "5a"],
      ],
      // A sheet whose first stage needs no cut starts with the second's.
      ["no first-stage cut", [cut(2), cut(3, 0), cut(3, 0)], ["1", "1a", "1b"]],
      ["past z", [cut(1), cut(2, 0, { repeat: 27 })], ["1", "1a–1aa"]],
      ["four stages deep", [cut(1), cut(2, 0), cut(3, 1), cut(4, 2)], ["1", "1a", "1a1", "1a1a"]],
    ];
    for (const [name, cuts, expected] of cases) {
      const read = sheetCutsOf({ cuts, placements: [1, 2, 3, 4, 5] });
      assert.deepEqual(
        cutNumbers(read).map((number) => number.text),
        expected,
        name,
      );
    }
    const each = cutNumbers(sheetCutsOf({ cuts: [cut(1, null, { repeat: 3 })], placements: [] }));
    assert.deepEqual(each[0].each, ["1", "2", "3"]);
  });

  test("kept cuts that do not read as the engine writes them are dropped whole", () => {
    const placements = [{}, {}];
    const cases = [
      ["a parent after its cut", [cut(1, 1), cut(1)]],
      ["a piece the sheet does not hold", [cut(1, null, { pieces: [2] })]],
      ["an unknown direction", [cut(1, null, { along: "across" })]],
      ["no fence", [cut(1, null, { at: "10" })]],
      ["a repeat of none", [cut(1, null, { repeat: 0 })]],
      ["a cut that is no object", [null]],
    ];
    for (const [name, cuts] of cases) {
      assert.equal(sheetCutsOf({ cuts, placements }), null, name);
    }
    assert.equal(sheetCutsOf({ placements }), null, "free cuts carry none");
    assert.equal(sheetCutsOf({ cuts: [cut(1)], placements }).length, 1);
  });
});

describe("a sheet's cutting list", () => {
  test("each piece listed once, under the cut that frees it; strips, trims and alike counts", () => {
    const cuts = sheetCutsOf({ cuts: example, placements: [1, 2, 3, 4, 5] });
    const lines = sheetCutLines(cuts, (index) => `P${index + 1}`);
    const shown = lines.map((line) => [line.stage, line.number, alikeText(line), yieldsText(line)]);
    assert.deepEqual(shown, [
      [0, "T1", "", "trim"],
      [0, "T2", "", "trim"],
      [0, "T3", "", "trim"],
      [0, "T4", "", "trim"],
      [1, "1", "", "strip"],
      [2, "1a–1b", "× 2", "strip"],
      [2, "1c", "", "strip"],
      [3, "1a1", "on 2 strips", "P1, P2, P3, P4"],
      [3, "1c1", "", "P5"],
    ]);
    const waste = sheetCutLines(sheetCutsOf({ cuts: [cut(1)], placements: [] }), String);
    assert.equal(yieldsText(waste[0]), "waste");
  });
});

function job(rows, settings = {}) {
  const doc = freshDocument(fixedClock());
  Object.assign(doc.job, { customer: "Acme", name: "Kitchen" });
  doc.rows = rows.map((cells) => cutListRow(cells));
  Object.assign(doc.settings, {
    sheetLayouts: true,
    layoutCuts: "guillotine",
    materials: [{ name: "Birch, Baltic", width: 49, length: 97 }],
    defaultMaterial: "Birch, Baltic",
    ...settings,
  });
  return doc;
}

function answersFor(doc) {
  const asked = sheetLayoutRequests(doc, pieceRuns(doc));
  assert.ok(asked.ok, asked.notice);
  return asked.requests.map(({ request }) => keptAnswer(request, fakeLayOutSheets(request)));
}

const HEAD = "File,Material,Sheets,Identical sheets,Stage,Cut,Fence (in),Alike,Yields";

describe("where the saw's cuts lie", () => {
  test("alike cuts one after another, a cut on alike strips made on each of them", () => {
    // The engine's example with its places: a 49 x 97 sheet, margin 0.5, spacing 0.25.
    const at = (stage, parent, fence, along, from, to, more = {}) =>
      cut(stage, parent, { at: fence, along, from, to, ...more });
    const cuts = sheetCutsOf({
      placements: [1, 2, 3, 4, 5],
      cuts: [
        at(1, null, 46.75, "length", [47.25, 0.5], [47.25, 96.5]),
        at(2, 0, 34.5, "width", [0.5, 35], [47.25, 35], { repeat: 2 }),
        at(2, 0, 23.25, "width", [0.5, 93.25], [47.25, 93.25]),
        at(3, 1, 23.25, "length", [23.75, 0.5], [23.75, 35], { times: 2 }),
        at(3, 2, 34.5, "length", [35, 70], [35, 93.25]),
        // What is left past the strip's last cut is cut once per time its strip is.
        at(4, 3, 5, "width", [24, 0.5], [47.25, 0.5], { inRest: true, times: 2 }),
      ],
    });
    const lines = sawCutLines(cuts, 0.25).map(({ number, from, to }) => [number, from, to]);
    assert.deepEqual(lines, [
      ["1", [47.25, 0.5], [47.25, 96.5]],
      ["1a", [0.5, 35], [47.25, 35]],
      ["1b", [0.5, 69.75], [47.25, 69.75]],
      ["1c", [0.5, 93.25], [47.25, 93.25]],
      ["1a1", [23.75, 0.5], [23.75, 35]],
      ["1a1", [23.75, 35.25], [23.75, 69.75]],
      ["1c1", [35, 70], [35, 93.25]],
      ["1a2a", [24, 0.5], [47.25, 0.5]],
      ["1a2a", [24, 35.25], [47.25, 35.25]],
    ]);
    // Each cut drawn as many times as the engine says it is made.
    const drawn = sawCutLines(cuts, 0.25);
    cuts.forEach((one, index) => {
      assert.equal(drawn.filter((line) => line.index === index).length, one.times, String(index));
    });
  });
});

describe("what the saw asks of the engine", () => {
  test("stages and first cut only with guillotine cuts, and only when the job has them", () => {
    const cases = [
      // settings, the request's stages and firstCut (undefined: not asked)
      [{}, undefined, undefined],
      [{ layoutStages: 2, layoutFirstCut: "length" }, 2, "length"],
      [{ layoutStages: 0, layoutFirstCut: "width" }, 0, "width"],
      [{ layoutStages: "3", layoutFirstCut: "either" }, 3, "either"],
      [{ layoutStages: 5, layoutFirstCut: "across" }, 3, "either"],
      [{ layoutCuts: "free", layoutStages: 2, layoutFirstCut: "length" }, undefined, undefined],
    ];
    for (const [settings, stages, firstCut] of cases) {
      const doc = job([{ part: "Side", material: "Birch, Baltic", width: "23", length: "30" }]);
      for (const key of ["layoutStages", "layoutFirstCut"]) delete doc.settings[key];
      Object.assign(doc.settings, settings);
      const [{ request }] = sheetLayoutRequests(doc, pieceRuns(doc)).requests;
      assert.deepEqual(
        [request.stages, request.firstCut],
        [stages, firstCut],
        JSON.stringify(settings),
      );
      assert.equal("stages" in request, stages !== undefined);
    }
  });
});

describe("the job's cutting list", () => {
  test("a line per cut of each distinct sheet, naming its file, fields quoted where spreadsheets need it", () => {
    const birch = (sheets) =>
      `Acme - Kitchen - Birch_ Baltic - Sheet ${sheets}.dxf,"Birch, Baltic"`;
    const cases = [
      [
        "one sheet, two pieces side by side",
        [{ part: "Side", material: "Birch, Baltic", qty: "2", width: "23", length: "30" }],
        {},
        [
          HEAD,
          ...["T1", "T2", "T3", "T4"].map(
            (number) => `${birch("1 of 1")},1,1,0,${number},0.25,,trim`,
          ),
          `${birch("1 of 1")},1,1,1,1,30,,strip`,
          `${birch("1 of 1")},1,1,2,1a,23,,1-1`,
          `${birch("1 of 1")},1,1,2,1b,23,,1-2`,
        ],
      ],
      [
        // A fence three decimals cannot hold is written as the shop sets it, in sixty-fourths.
        "a fence in sixty-fourths",
        [{ part: "Side", material: "Birch, Baltic", qty: "2", width: "22 7/16", length: "30" }],
        {},
        [
          HEAD,
          ...["T1", "T2", "T3", "T4"].map(
            (number) => `${birch("1 of 1")},1,1,0,${number},0.25,,trim`,
          ),
          `${birch("1 of 1")},1,1,1,1,30,,strip`,
          `${birch("1 of 1")},1,1,2,1a,22 7/16,,1-1`,
          `${birch("1 of 1")},1,1,2,1b,22 7/16,,1-2`,
        ],
      ],
      [
        // Two identical sheets once, their pieces named by row; no trim, no trims.
        "identical sheets once",
        [{ part: "Door", material: "Birch, Baltic", qty: "8", width: "24", length: "48" }],
        { layoutMargin: "0", units: "mm", layoutSpacing: "0.5" },
        [
          HEAD.replace("(in)", "(mm)"),
          `${birch("1 of 2")},1 2,2,1,1,48,,strip`,
          `${birch("1 of 2")},1 2,2,1,2,48,,strip`,
          `${birch("1 of 2")},1 2,2,2,1a,24,,1`,
          `${birch("1 of 2")},1 2,2,2,1b,24,,1`,
          `${birch("1 of 2")},1 2,2,2,2a,24,,1`,
          `${birch("1 of 2")},1 2,2,2,2b,24,,1`,
        ],
      ],
    ];
    for (const [name, rows, settings, expected] of cases) {
      const doc = job(rows, settings);
      const layout = sheetPackageLayout(doc, pieceRuns(doc), answersFor(doc));
      assert.equal(
        cuttingListCsv(layout, doc.settings),
        `\uFEFF${expected.join("\r\n")}\r\n`,
        name,
      );
    }
  });

  test("with free cuts there is no list and the package is as before", () => {
    const doc = job([{ part: "Side", qty: "2", width: "24", length: "30" }], {
      layoutCuts: "free",
    });
    const checked = checkedPackage(doc, answersFor(doc));
    assert.ok(checked.ok);
    assert.equal(checked.generated.cuttingList, undefined);
    assert.doesNotMatch(checked.generated.report, /Cut/);
    assert.ok(Object.values(checked.generated.dxf).every((text) => !text.includes("\nCUTS\n")));
  });

  test("the package saves it beside the report and counts its cuts per material and job", () => {
    const doc = job([
      { part: "Side", material: "Birch, Baltic", qty: "2", width: "23", length: "30" },
      { part: "Shelf", material: "MDF", qty: "1", width: "11", length: "20" },
    ]);
    doc.settings.materials.push({ name: "MDF", width: 49, length: 97 });
    const checked = checkedPackage(doc, answersFor(doc));
    assert.ok(checked.ok, checked.notice);
    doc.generated = checked.generated;
    const saved = packageFiles(doc).find((file) => file.fileName.endsWith("Cutting List.csv"));
    assert.equal(saved.fileName, "Acme - Kitchen - Cutting List.csv");
    assert.equal(outputCategoryForName(saved.fileName), "Reports");
    assert.equal(saved.text, checked.generated.cuttingList);
    // Each sheet: two trims across its whole width, two along its length between them, a cut
    // across the width less its trim per shelf; then a cut along the shelf per piece.
    const birch = 2 * 49 + 2 * 96 + 48 + 2 * 30;
    const mdf = 2 * 49 + 2 * 96 + 48 + 20;
    const feet = (inches) => (inches / 12).toFixed(2);
    const report = checked.generated.report;
    assert.match(
      report,
      new RegExp(
        `\\nTotal Cuts: 13\\nTotal Cut Length: ${feet(birch + mdf)} LF \\(trims included\\)\\n`,
      ),
    );
    assert.match(
      report,
      new RegExp(
        `\\nBirch, Baltic: 2 pieces, 1 sheet\\(s\\) laid out, \\d+% used\\n  7 cuts, ${feet(birch)} LF of cuts\\n`,
      ),
    );
    assert.match(
      report,
      new RegExp(
        `\\nMDF: 1 pieces, 1 sheet\\(s\\) laid out, \\d+% used\\n  6 cuts, ${feet(mdf)} LF of cuts\\n`,
      ),
    );
  });
});

describe("the CUTS layer of the sheet files", () => {
  test("both forms draw every cut once on CUTS, read back, and the CAM form's layer starts off", () => {
    const folder = mkdtempSync(join(tmpdir(), "kerfwise-saw-cuts-"));
    try {
      for (const dxfForCam of [false, true]) {
        const doc = job(
          [{ part: "Side", material: "Birch, Baltic", qty: "3", width: "23", length: "30" }],
          { dxfForCam },
        );
        const checked = checkedPackage(doc, answersFor(doc));
        assert.ok(checked.ok, checked.notice);
        const [text] = Object.values(checked.generated.dxf);
        const path = join(folder, `sheet-${dxfForCam}.dxf`);
        writeFileSync(path, text);
        const script = [
          "import ezdxf, json, sys",
          "doc = ezdxf.readfile(sys.argv[1])",
          "lines = [e for e in doc.modelspace() if e.dxftype() == 'LINE' and e.dxf.layer == 'CUTS']",
          "layer = doc.layers.get('CUTS') if doc.layers.has_entry('CUTS') else None",
          "print(json.dumps({'lines': len(lines), 'off': layer.is_off() if layer else None,",
          "  'problems': [str(e.message) for e in doc.audit().errors]}))",
        ].join("\n");
        const read = spawnSync("/usr/bin/python3", ["-c", script, path], { encoding: "utf8" });
        assert.equal(read.status, 0, read.stderr);
        // 4 trims, 2 rips (two shelves), 3 crosscuts; the plain form has no layer table.
        assert.deepEqual(JSON.parse(read.stdout), {
          lines: 9,
          off: dxfForCam ? true : null,
          problems: [],
        });
      }
    } finally {
      rmSync(folder, { recursive: true, force: true });
    }
  });
});
