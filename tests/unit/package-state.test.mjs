// The package's one state (none, current, stale naming what changed) and the record of what the
// output folder holds, with the wording the package screen shows for both.
import { describe, test } from "node:test";
import assert from "node:assert/strict";
import { outputPlace } from "../../src/engine/delivery.js";
import { freshDocument } from "../../src/engine/job/defaults.js";
import { restoreDocument } from "../../src/engine/job/persistence.js";
import { generatePackage, hasPackage, packageMatches } from "../../src/engine/package.js";
import {
  asideFolderName,
  buildSaving,
  leftoverDxfNames,
  packageFiles,
  savedLine,
  writtenRecord,
} from "../../src/engine/package-saving.js";
import {
  buildStamp,
  buildTimeText,
  packageChanges,
  packageState,
  stateWords,
} from "../../src/engine/package-state.js";
import { cutListRow, fixedClock } from "../support/fixtures.mjs";

const BUILT = "2027-01-04T15:42:05";

function builtKitchen(edit = () => {}) {
  const doc = freshDocument(fixedClock());
  Object.assign(doc.job, { customer: "Acme", name: "Kitchen" });
  doc.settings.outputFolder = "/out";
  doc.rows = [cutListRow({ part: "Side", qty: "2" }), cutListRow({ part: "Top" })];
  edit(doc);
  assert.equal(generatePackage(doc, fixedClock(BUILT)).ok, true);
  return doc;
}

// The state as the desktop program sees it, where sheet layouts can be made.
function stateOf(doc) {
  const present = hasPackage(doc.generated);
  const matches = present && packageMatches(doc, doc.generated, { canLayOut: true });
  return packageState(doc, { present, matches });
}

describe("the package's state", () => {
  test("a build is current until an edit that changes what it builds, which is named", () => {
    // [what was edited, the edit, the changes named; none: the package is still current]
    const cases = [
      ["nothing", () => {}, null],
      ["a quantity", (doc) => (doc.rows[0].qty = "3"), ["the cut list"]],
      [
        "blank rows added",
        (doc) => doc.rows.push(cutListRow({ part: "", qty: "", width: "" })),
        null,
      ],
      ["the job name", (doc) => (doc.job.name = "Kitchen 2"), ["the job details"]],
      [
        "the guillotine cuts",
        (doc) => Object.assign(doc.settings, { sheetLayouts: true, layoutCuts: "guillotine" }),
        ["the sheet layouts settings"],
      ],
      ["the DXF spacing", (doc) => (doc.settings.dxfSpacing = 3), ["the DXF output settings"]],
      [
        "the label format",
        (doc) => (doc.settings.labelFormat = "length x width"),
        ["the labels settings"],
      ],
      ["this computer's theme", (doc) => (doc.settings.theme = "Graphite"), null],
      [
        "a row and a setting",
        (doc) => {
          doc.rows[1].width = "12";
          doc.settings.includeDxfText = false;
        },
        ["the cut list", "the DXF output settings"],
      ],
    ];
    for (const [what, edit, changes] of cases) {
      const doc = builtKitchen();
      edit(doc);
      const state = stateOf(doc);
      if (changes === null) {
        assert.equal(state.kind, "current", what);
        continue;
      }
      // The sheet-layout settings change what the package is, even before a layout exists.
      assert.equal(state.kind, "stale", what);
      assert.deepEqual(state.changes, changes, what);
    }
  });

  test("the words at the top of the screen, one state each", () => {
    const none = freshDocument(fixedClock());
    assert.deepEqual(stateWords(stateOf(none), none), {
      heading: "Ready for the CNC",
      caption: "Generate the production package from the cut list.",
      line: "",
    });
    const doc = builtKitchen();
    assert.deepEqual(stateWords(stateOf(doc), doc), {
      heading: "Ready for the CNC",
      caption: "Acme - Kitchen is ready.",
      line: "Built 2027-01-04 15:42:05 from the cut list and settings as they are now.",
    });
    doc.rows[0].qty = "3";
    doc.settings.layoutMargin = 1;
    doc.settings.sheetLayouts = true;
    assert.deepEqual(stateWords(stateOf(doc), doc), {
      heading: "Out of date",
      caption: "",
      line:
        "The cut list and the sheet layouts settings changed since this package was built on " +
        "2027-01-04 15:42:05. Regenerate to include the changes.",
    });
    // A package from before packages kept what they were built from cannot name the change.
    delete doc.generated.basis;
    delete doc.generated.builtAt;
    assert.equal(
      stateWords(stateOf(doc), doc).line,
      "This package no longer matches the job. Regenerate to include the changes.",
    );
  });

  test("a restart names the same state: the build's time and basis are kept with the job", () => {
    const doc = builtKitchen();
    doc.settings.dxfLabelMax = 2;
    const restored = restoreDocument(JSON.parse(JSON.stringify(doc)));
    assert.deepEqual(stateOf(restored), stateOf(doc));
    assert.deepEqual(packageChanges(restored.generated, restored), ["the DXF output settings"]);
  });

  test("build times read in local time; a package without one prints no stamp", () => {
    assert.equal(buildTimeText(new Date(2027, 0, 4, 9, 5, 7).toISOString()), "2027-01-04 09:05:07");
    assert.equal(buildTimeText("not a time"), "");
    assert.equal(buildTimeText(undefined), "");
    assert.equal(buildStamp(builtKitchen().generated), "Built 2027-01-04 15:42:05");
    assert.equal(buildStamp({ dxf: {} }), "");
  });
});

describe("the files in the output folder", () => {
  test("a build is written only in the desktop program, with a folder, while the setting is on", () => {
    const cases = [
      [false, "/out", true, "no bridge"],
      [true, "  ", true, "no folder"],
      [true, "/out", false, "off"],
      [true, "/out", true, "write"],
    ];
    for (const [bridge, folder, on, expected] of cases) {
      const doc = builtKitchen();
      Object.assign(doc.settings, { outputFolder: folder, saveEachBuild: on });
      assert.equal(buildSaving(doc, bridge), expected, expected);
    }
    assert.deepEqual(
      packageFiles(builtKitchen()).map((file) => [file.fileName, file.dxf === true]),
      [
        ["Acme - Kitchen - MDF.dxf", true],
        ["Acme - Kitchen - Labels.txt", false],
        ["Acme - Kitchen - Report.txt", false],
      ],
    );
  });

  // The record a write of `doc`'s package leaves, its DXFs saved under /out/Acme/Kitchen/DXF.
  function written(doc, at = "2027-01-04T15:43:00", extra = {}) {
    const saved = Object.keys(doc.generated.dxf).map((fileName) => ({
      fileName,
      dxf: true,
      path: `/out/Acme/Kitchen/DXF/${fileName}`,
    }));
    return writtenRecord(doc, { at, saved, failed: [], stuck: [], ...extra });
  }

  test("sheet files an earlier build left that the new one does not make are found", () => {
    const doc = builtKitchen();
    doc.generated.written = {
      ...written(doc),
      dxf: [
        "K - MDF - Sheet 1 of 3.dxf",
        "K - MDF - Sheet 2 of 3.dxf",
        "K - MDF - Sheet 3 of 3.dxf",
      ],
    };
    const now = ["K - MDF - Sheet 1 of 2.dxf", "k - mdf - sheet 2 OF 3.dxf"];
    // Renamed sheets and the sheet no longer made; a name that differs in case is the same file.
    assert.deepEqual(leftoverDxfNames(doc, now), [
      "K - MDF - Sheet 1 of 3.dxf",
      "K - MDF - Sheet 3 of 3.dxf",
    ]);
    // Another job's folder holds none of them.
    doc.job.name = "Bath";
    assert.deepEqual(leftoverDxfNames(doc, now), []);
    delete doc.generated.written;
    assert.deepEqual(leftoverDxfNames(doc, now), []);
    assert.equal(asideFolderName(BUILT), "2027-01-04 15.42.05");
  });

  test("the line says whether the files on disk are this build's", () => {
    const desk = { bridgePresent: true };
    const doc = builtKitchen();
    assert.equal(savedLine(doc, { bridgePresent: false }).kind, "hidden");
    assert.deepEqual(savedLine(doc, { ...desk, saving: true }), {
      kind: "unsaved",
      text: "Saving this build into the output folder…",
    });
    doc.settings.saveEachBuild = false;
    assert.deepEqual(savedLine(doc, desk), {
      kind: "unsaved",
      text:
        "Not saved: saving each build into the output folder is off (Settings, DXF Output). " +
        "Files on disk, if any, are from an earlier build.",
    });
    doc.generated.written = written(doc);
    assert.equal(doc.generated.written.place, outputPlace(doc));
    assert.deepEqual(savedLine(doc, desk), {
      kind: "saved",
      text:
        "Saved to /out/Acme/Kitchen/DXF at 2027-01-04 15:43:00, from the build of " +
        "2027-01-04 15:42:05.",
    });

    // Built again and not written: the folder still holds the earlier build, which is named.
    const carried = doc.generated.written;
    doc.rows[0].qty = "5";
    generatePackage(doc, fixedClock("2027-01-04T16:00:00"));
    assert.equal(doc.generated.written, carried, "the record stays with the job");
    assert.equal(
      savedLine(doc, desk).text,
      "Not saved: saving each build into the output folder is off (Settings, DXF Output). " +
        "The files in /out/Acme/Kitchen/DXF are from the build of 2027-01-04 15:42:05.",
    );
    doc.settings.outputFolder = "";
    assert.equal(
      savedLine(doc, desk).text,
      "Not saved: no output folder is set (Settings, General). " +
        "Files on disk, if any, are from an earlier build.",
    );
  });

  test("files not saved or not moved aside are named beside the saved line", () => {
    const doc = builtKitchen();
    const labels = "Acme - Kitchen - Labels.txt";
    doc.generated.written = written(doc, "2027-01-04T15:43:00", {
      saved: [{ fileName: labels, dxf: false, path: `/out/Acme/Kitchen/Labels/${labels}` }],
      failed: [{ fileName: "Acme - Kitchen - MDF.dxf", dxf: true, error: "Disk full" }],
      stuck: [{ fileName: "Acme - Kitchen - Oak.dxf", error: "Access is denied. (os error 5)" }],
    });
    const line = savedLine(doc, { bridgePresent: true });
    assert.equal(line.kind, "warning");
    assert.match(line.text, /^Saved to \/out\/Acme\/Kitchen\/Labels at /);
    assert.match(line.text, /1 file was not saved \(Acme - Kitchen - MDF\.dxf: Disk full\)/);
    assert.match(
      line.text,
      /1 file of an earlier build could not be moved aside and still lies beside this build's: Acme - Kitchen - Oak\.dxf \(Access is denied\. \(os error 5\)\)\./,
    );
    // Both stay the program's: the next write moves them aside if that build does not make them.
    assert.deepEqual(doc.generated.written.dxf, [
      "Acme - Kitchen - MDF.dxf",
      "Acme - Kitchen - Oak.dxf",
    ]);
    // Nothing written at all: the line does not claim a folder.
    doc.generated.written = written(doc, "2027-01-04T15:43:00", {
      saved: [],
      failed: [{ fileName: "Acme - Kitchen - MDF.dxf", dxf: true, error: "Access is denied." }],
    });
    assert.deepEqual(savedLine(doc, { bridgePresent: true }), {
      kind: "warning",
      text:
        "Not saved: writing into the output folder failed (Acme - Kitchen - MDF.dxf: Access is " +
        "denied.). Files on disk, if any, are from an earlier build.",
    });
  });
});
