// Label texts as the CAM form writes them, read by the DXF readers a shop may meet, run
// headless: ezdxf (python3-ezdxf), dxflib (libdxflib-dev), Inkscape's DXF importer (inkscape)
// and FreeCAD's (freecad). LibreCAD draws them as they are shown (dxf-cam-programs.test.mjs).
// scripts/install-deps installs them all.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import { camText } from "../../src/engine/dxf/cam-text.js";
import { writeCamDxf } from "../../src/engine/dxf/cam-writer.js";
import { dxfLayoutSettings } from "../../src/engine/layout/package-layout.js";
import { defaultSettings } from "../../src/engine/job/defaults.js";

const here = (path) => fileURLToPath(new URL(path, import.meta.url));
const PYTHON = "/usr/bin/python3";

// What a shop types, and how each reader draws it once written: every reader draws the
// written characters as themselves; ezdxf alone reads caret notation ("^ " is a caret).
const TYPED = [
  "Ø8 holes ± 0.5",
  "45° bevel, ⌀6",
  "Café naïve Façade",
  "Shelf 23½",
  "23⅜ “quoted”",
  "100% oak",
  "%%c as typed",
  "x^2",
  "a ^ b",
];

let folder;
let file;
let written;

before(() => {
  folder = mkdtempSync(join(tmpdir(), "kerfwise-symbols-"));
  // One piece per text, each label a single line: the text as its part name.
  const layout = { ...dxfLayoutSettings(defaultSettings()), includeText: true };
  const placed = TYPED.map((part, index) => ({
    piece: { part, width: 4, length: 60, edges: {}, notes: "" },
    x: 0,
    y: index * 6,
  }));
  const text = writeCamDxf(placed, layout);
  file = join(folder, "texts.dxf");
  writeFileSync(file, text);
  written = TYPED.map((typed) => camText(typed).text);
});

after(() => rmSync(folder, { recursive: true, force: true }));

function run(command, args, options = {}) {
  const result = spawnSync(command, args, { encoding: "utf8", timeout: 120000, ...options });
  assert.equal(result.error, undefined, `${command} did not run: ${result.error}`);
  assert.equal(result.status, 0, `${command} ${args.join(" ")}:\n${result.stdout}${result.stderr}`);
  return result.stdout;
}

// The label's first lines, one per piece: the part names.
const names = (texts) => texts.filter((_, index) => index % 2 === 0);

const caretNotation = (text) => text.replace(/\^(.)/g, (_, c) => (c === " " ? "^" : c));

test("the texts are written as what a shop typed, spelled in the stroke font only where it lacks a character", () => {
  assert.deepEqual(written, [
    "Ø8 holes ± 0.5",
    "45° bevel, ⌀6",
    "Café naïve Façade",
    "Shelf 23½",
    '23 3/8 "quoted"',
    "100% oak",
    "% %c as typed",
    "x^ 2",
    "a ^ b",
  ]);
});

test("ezdxf, dxflib, Inkscape and FreeCAD read every text as written", () => {
  const ezdxf = JSON.parse(run(PYTHON, [here("../readers/ezdxf-reader.py"), file]))[file];
  const ezdxfTexts = ezdxf.entities.filter((e) => e.kind === "TEXT").map((e) => e.plain);
  assert.deepEqual(names(ezdxfTexts), written.map(caretNotation), "ezdxf");

  const reader = join(folder, "dxflib-reader");
  run("g++", ["-std=c++17", "-w", here("../readers/dxflib-reader.cpp"), "-ldxflib", "-o", reader]);
  const dxflibTexts = run(reader, [file])
    .trimEnd()
    .split("\n")
    .filter((line) => line.startsWith("TEXT\t"))
    .map((line) => line.split("\t").slice(6).join("\t"));
  assert.deepEqual(names(dxflibTexts), written, "dxflib");

  // Inkscape decodes by its dialog's choice, whatever the file declares: right when UTF-8 is
  // chosen; its default, Latin 1, garbles every character outside ASCII.
  const inkscape = (encoding) =>
    JSON.parse(run(PYTHON, [here("../readers/inkscape-texts.py"), encoding, file]));
  assert.deepEqual(names(inkscape("utf_8")), written, "Inkscape, UTF-8");
  const latin1 = names(inkscape("latin_1"));
  written.forEach((text, index) => {
    const ascii = /^[\x20-\x7e]*$/.test(text);
    assert.equal(latin1[index] === text, ascii, `Inkscape, Latin 1: ${latin1[index]}`);
  });

  const home = join(folder, "home");
  mkdirSync(home, { recursive: true });
  const out = run("freecadcmd", [here("../readers/freecad-texts.py")], {
    env: { ...process.env, HOME: home, KERFWISE_DXF: file, QT_QPA_PLATFORM: "offscreen" },
  });
  assert.doesNotMatch(out, /ReadLayer|Failed to read layer/);
  const freecad = JSON.parse(out.match(/TEXTS (\[.*\])$/m)[1]);
  assert.deepEqual(names(freecad), written, "FreeCAD");
});
