import { test } from "node:test";
import assert from "node:assert/strict";
import { freshDocument } from "../../src/engine/job/defaults.js";
import { loadSampleJob } from "../../src/engine/job/sample-job.js";
import {
  deliverySteps,
  outputCategoryForName,
  saveOutputFileArgs,
} from "../../src/engine/delivery.js";
import { uniqueFileName } from "../../src/engine/names.js";
import {
  buildPackage,
  generatePackage,
  packageMatches,
  packageRefusal,
} from "../../src/engine/package.js";
import { cutListRow, fixedClock } from "../support/fixtures.mjs";

const clock = fixedClock();

function sampleDoc() {
  const doc = freshDocument(clock);
  loadSampleJob(doc, clock);
  return doc;
}

const SAMPLE_REPORT = `Kerfwise Job Summary
=======================
Customer: Sample Cabinet Shop
Job: Smith Kitchen
Date: 03/07/2026
Created By: User

Total Pieces: 15
Total Edge Banding: 47.08 LF
Total Edge Passes: 22

Material Summary
White Melamine: 10 pieces, estimated 2 sheet(s)
Maple Plywood: 2 pieces, estimated 1 sheet(s)
MDF: 3 pieces, estimated 1 sheet(s)
`;

test("the sample job generates three DXFs, the labels and the report", () => {
  const doc = sampleDoc();
  const result = generatePackage(doc, clock);
  assert.equal(result.ok, true);
  assert.equal(result.notice, "Production package ready.");
  assert.equal(result.caption, "Sample Cabinet Shop - Smith Kitchen is ready.");
  assert.deepEqual(result.fileNames, [
    "Sample Cabinet Shop - Smith Kitchen - White Melamine.dxf",
    "Sample Cabinet Shop - Smith Kitchen - Maple Plywood.dxf",
    "Sample Cabinet Shop - Smith Kitchen - MDF.dxf",
    "Sample Cabinet Shop - Smith Kitchen - Labels.txt",
    "Sample Cabinet Shop - Smith Kitchen - Report.txt",
  ]);
  assert.equal(doc.generated.report, SAMPLE_REPORT);
  const labels = doc.generated.labels.split("\n");
  assert.deepEqual(labels.slice(0, 12), [
    "Kerfwise Part Labels",
    "Customer: Sample Cabinet Shop",
    "Job: Smith Kitchen",
    "Date: 03/07/2026",
    "=======================",
    "",
    "Upper Door",
    "14.75 x 30",
    "White Melamine",
    "EB: All 4",
    "Label face side",
    "-----------------------",
  ]);
  assert.equal(labels.filter((line) => line === "-----------------------").length, 15);
  assert.ok(doc.generated.labels.endsWith("-----------------------"));
  assert.deepEqual(labels.slice(-5), [
    "Toe Kick",
    "4.5 x 96",
    "MDF",
    "Paint grade",
    "-----------------------",
  ]);
  assert.equal(doc.recentJobs[0].label, "Sample Cabinet Shop - Smith Kitchen");
});

test("with grouping off one DXF and one summary line hold everything", () => {
  const doc = sampleDoc();
  doc.settings.groupDxfByMaterial = false;
  const generated = buildPackage(doc);
  assert.deepEqual(Object.keys(generated.dxf), [
    "Sample Cabinet Shop - Smith Kitchen - All Materials.dxf",
  ]);
  assert.ok(
    generated.report.endsWith("Material Summary\nAll Materials: 15 pieces, estimated 4 sheet(s)\n"),
  );
  doc.settings.groupDxfByMaterial = "Yes";
  assert.equal(
    Object.keys(buildPackage(doc).dxf).length,
    3,
    "switches typed as text read like marks",
  );
});

test("label options change the size order and drop the notes line", () => {
  const doc = sampleDoc();
  doc.settings.labelFormat = "length x width";
  doc.settings.includeNotesOnLabels = false;
  const generated = buildPackage(doc);
  assert.deepEqual(generated.labels.split("\n").slice(6, 11), [
    "Upper Door",
    "30 x 14.75",
    "White Melamine",
    "EB: All 4",
    "-----------------------",
  ]);
  assert.ok(
    generated.dxf["Sample Cabinet Shop - Smith Kitchen - White Melamine.dxf"].includes(
      "\n1\n14.75 x 30\n",
    ),
  );
});

test("no pieces: the package is refused and nothing changes", () => {
  const doc = freshDocument(clock);
  doc.generated.labels = "earlier";
  const result = generatePackage(doc, clock);
  assert.deepEqual(result, { ok: false, notice: "Add valid parts before building CNC files." });
  assert.equal(doc.generated.labels, "earlier");
  assert.equal(doc.recentJobs.length, 0);
});

test("file names use stand-ins, Unspecified and file-safe material names", () => {
  const doc = freshDocument(clock);
  doc.rows = [cutListRow({ material: "" }), cutListRow({ material: "Oak/Maple", part: "<Top>" })];
  const result = generatePackage(doc, clock);
  assert.deepEqual(result.fileNames, [
    "Customer - Job - Unspecified.dxf",
    "Customer - Job - Oak_Maple.dxf",
    "Customer - Job - Labels.txt",
    "Customer - Job - Report.txt",
  ]);
  assert.equal(result.caption, "Customer - Job is ready.");
  assert.ok(doc.generated.report.includes("\nOak/Maple: 1 pieces, estimated 1 sheet(s)\n"));
  assert.ok(doc.generated.labels.includes("\n<Top>\n10 x 20\nOak/Maple\n"));
  const args = saveOutputFileArgs(doc, result.fileNames[0], "text");
  assert.equal(args.customer, "Customer");
  assert.equal(args.job, "Job");
  assert.equal(args.category, "DXF");
});

test("groups whose file names coincide never replace each other", () => {
  const doc = freshDocument(clock);
  doc.job.customer = "Acme";
  doc.job.name = "Den";
  doc.rows = [
    cutListRow({ material: "Oak/Maple" }),
    cutListRow({ material: "Oak_Maple", qty: "2" }),
    cutListRow({ material: "Oak:Maple", qty: "3" }),
    cutListRow({ material: "oak_maple", qty: "4" }),
  ];
  const generated = buildPackage(doc);
  assert.deepEqual(Object.keys(generated.dxf), [
    "Acme - Den - Oak_Maple.dxf",
    "Acme - Den - Oak_Maple (2).dxf",
    "Acme - Den - Oak_Maple (3).dxf",
    "Acme - Den - oak_maple (4).dxf",
  ]);
  const rectangles = Object.values(generated.dxf).map((text) => text.split("\nLINE\n").length - 1);
  assert.deepEqual(rectangles, [4, 8, 12, 16]);
  assert.equal(uniqueFileName("a.dxf", ["a.dxf", "a (2).dxf"]), "a (3).dxf");
});

test("the output category follows the file's own ending first", () => {
  const cases = [
    ["Acme - Den - MDF.dxf", "DXF"],
    ["Acme - Den - Labels.txt", "Labels"],
    ["Acme - Den - Report.txt", "Reports"],
    ["Acme - Den.json", "Jobs"],
    ["Labelle Homes - Reportage - Report.txt", "Reports"],
    ["Reportage - Den - Labels.txt", "Labels"],
    ["Labelle Homes - Den.json", "Jobs"],
    ["Label Co - Den - PART.DXF", "DXF"],
    ["shipping labels.csv", "Labels"],
    ["monthly report.pdf", "Reports"],
    ["notes.txt", "Jobs"],
  ];
  for (const [name, category] of cases) assert.equal(outputCategoryForName(name), category, name);
});

test("the delivery chain tries the folder when it can, then a download", () => {
  const cases = [
    [{ bridgePresent: true, outputFolder: "D:/CNC" }, ["folder", "download"]],
    [{ bridgePresent: true, outputFolder: " \t" }, ["download"]],
    [{ bridgePresent: false, outputFolder: "D:/CNC" }, ["download"]],
  ];
  for (const [inputs, steps] of cases)
    assert.deepEqual(deliverySteps(inputs), steps, JSON.stringify(inputs));
});

test("the folder save receives the names as typed and the category of the file", () => {
  const doc = sampleDoc();
  doc.settings.outputFolder = "D:/CNC";
  doc.job.customer = "Smith & Sons";
  assert.deepEqual(saveOutputFileArgs(doc, "Smith _ Sons - Smith Kitchen - Report.txt", "R"), {
    baseFolder: "D:/CNC",
    customer: "Smith & Sons",
    job: "Smith Kitchen",
    category: "Reports",
    fileName: "Smith _ Sons - Smith Kitchen - Report.txt",
    content: "R",
  });
});

test("a stored package matches the job only while nothing it is built from changed", () => {
  const doc = sampleDoc();
  generatePackage(doc, clock);
  assert.equal(packageMatches(doc), true);
  const edits = [
    ["a quantity", (d) => (d.rows[0].qty = "5")],
    ["a width", (d) => (d.rows[1].width = "22.75")],
    ["the job name", (d) => (d.job.name = "Jones Kitchen")],
    ["the label format", (d) => (d.settings.labelFormat = "length x width")],
    ["every piece gone", (d) => d.rows.forEach((row) => (row.width = ""))],
  ];
  for (const [what, edit] of edits) {
    const changed = structuredClone(doc);
    edit(changed);
    assert.equal(packageMatches(changed), false, what);
  }
  // A change that builds the same package (an empty row added) keeps it current.
  doc.rows.push(cutListRow({ part: "", qty: "", width: "", length: "", material: "" }));
  assert.equal(packageMatches(doc), true);
});

test("the sample job replaces the package of the job before it", () => {
  const doc = freshDocument(clock);
  doc.rows = [cutListRow({ part: "Old" })];
  generatePackage(doc, clock);
  loadSampleJob(doc, clock);
  assert.deepEqual(doc.generated, { dxf: {}, labels: "", report: "" });
});

test("a package over the piece limit is refused naming the row of the largest quantity", () => {
  const doc = freshDocument(clock);
  doc.rows = [
    cutListRow({ part: "A", qty: "30000" }),
    cutListRow({ part: "", qty: "20001" }),
    cutListRow({ part: "C", qty: "1" }),
  ];
  const before = structuredClone(doc);
  const result = generatePackage(doc, clock);
  assert.deepEqual(result, {
    ok: false,
    notice:
      "This cut list makes 50,002 pieces; a package holds at most 50,000. " +
      "Row 1 (A) has the largest quantity: 30,000.",
  });
  assert.deepEqual(doc, before);
  assert.equal(buildPackage(doc), null);
  doc.rows[0].qty = "29998";
  assert.equal(packageRefusal(doc), "");
});

test("with fractions on, every spelling of a size builds the same package", () => {
  const built = (width, length, fractionInput) => {
    const doc = freshDocument(clock);
    doc.job = { ...doc.job, customer: "Lee", name: "Bath" };
    doc.settings.fractionInput = fractionInput;
    doc.rows = [cutListRow({ part: "Side", qty: "2", width, length, front: "X" })];
    return buildPackage(doc);
  };
  const decimal = built("23.5", "0.5", true);
  assert.ok(decimal.labels.includes("23.5 x 0.5"));
  // Decimals with or without an inch mark build the package of the plain decimals.
  assert.deepEqual(built('23.5"', "0.5 in", true), decimal);
  const fraction = built("23 1/2", "1/2", true);
  assert.ok(fraction.labels.includes("\nSide\n23 1/2 x 1/2\n"), fraction.labels);
  for (const [width, length] of [
    ["23-1/2", "1/2"],
    ["+23 1/2", "2/4"],
    ['23 1/2"', "1/2 inch"],
    ["23-1/2 in", '1/2"'],
  ]) {
    assert.deepEqual(built(width, length, true), fraction, `${width} by ${length}`);
  }
  // Only the label text differs from the decimals: the rectangles are the same.
  const lines = (dxf) => Object.values(dxf)[0].split("\n0\nTEXT")[0];
  assert.equal(lines(fraction.dxf), lines(decimal.dxf));
  assert.ok(Object.values(fraction.dxf)[0].includes("\n1\n23 1/2 x 1/2\n"));
  // Off, the leading number is read: 23 wide, and 1/2 reads as 1.
  const off = built("23 1/2", "1/2", false);
  assert.ok(off.labels.includes("23 x 1"));
  assert.deepEqual(off, built("23", "1", true));
});

// A piece repeats the label of the piece before while its cells match; a piece differing in
// any one cell that a label shows must get a label of its own, on the sheet and in the DXF.
test("a piece differing from the one before in one label cell gets its own label", () => {
  const built = (rows) => {
    const doc = freshDocument(clock);
    doc.settings.groupDxfByMaterial = false;
    doc.rows = rows;
    const generated = buildPackage(doc);
    const [dxf] = Object.values(generated.dxf);
    // Each TEXT from its y on: a second piece in the same layout row differs only in x.
    const labelEntities = dxf
      .split("0\nTEXT\n8\nTEXT\n10\n")
      .slice(1)
      .map((entity) => entity.split("\n").slice(1, 9).join("\n"));
    return { labels: generated.labels.split("\n").slice(6), labelEntities };
  };
  const base = cutListRow({ part: "Side", notes: "Top", width: "10.5" });
  for (const [cell, value] of [
    ["part", "Shelf"],
    ["width", "12"],
    // The same size, printed as typed.
    ["width", "10 1/2"],
    ["length", "24"],
    ["material", "Oak"],
    ["front", "X"],
    ["back", "X"],
    ["left", "X"],
    ["right", "X"],
    ["notes", "Grain vertical"],
  ]) {
    const other = { ...base, [cell]: value };
    const together = built([base, other]);
    const [first, second] = [built([base]), built([other])];
    assert.deepEqual(together.labels, [...first.labels, ...second.labels], cell);
    assert.deepEqual(
      together.labelEntities,
      [...first.labelEntities, ...second.labelEntities],
      cell,
    );
  }
});
