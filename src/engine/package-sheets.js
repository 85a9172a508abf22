// The sheets of a package laid out on sheets as the package screen lists them: per material
// its sheets and how much of them the pieces use, the diagrams that stand for them (identical
// sheets once), which diagram a sheet number names, and the file list told compactly when
// the sheets are many. Pure: no DOM.
import { distinctSheets, sheetsUsed } from "./layout/sheet-layout.js";
import { materialName } from "./names.js";

// The navigator's choice that shows every material.
export const ALL_MATERIALS = "";

// Up to this many diagrams are drawn when the screen opens; more are drawn as they come into
// view, so a package of hundreds of sheets opens as quickly as a small one.
export const DRAWN_AT_ONCE = 24;

// From this many diagrams on, the screen offers to go to a sheet.
export const NAVIGATOR_FROM = 6;

// A file list longer than this tells each material's sheet files in one line.
export const LISTED_IN_FULL = 12;

function sectionKey(file) {
  return JSON.stringify([file.name, file.sheet.material ?? ""]);
}

// A group laid out from one material is named as its files are; in a group of several
// materials (grouping by material off) each material is a section of its own.
function sectionName(file, materialsOfGroup) {
  if (materialsOfGroup.get(file.name).size === 1) return file.name;
  return materialName(file.sheet.material ?? "");
}

// `files`: the package's sheet files ({ name, fileName, placed, sheet }), in package order.
// Answers { sections, cards, count }: per section (a material of a group) its name, sheet
// count, share used and the indexes of its cards; per card (identical sheets once) its file,
// the sheet numbers it stands for and its section's index.
export function packageSheets(files) {
  const materialsOfGroup = new Map();
  for (const file of files) {
    if (!materialsOfGroup.has(file.name)) materialsOfGroup.set(file.name, new Set());
    materialsOfGroup.get(file.name).add(file.sheet.material ?? "");
  }
  const sections = [];
  const sectionOf = new Map();
  const fileSection = new Map();
  for (const file of files) {
    const key = sectionKey(file);
    if (!sectionOf.has(key)) {
      sectionOf.set(key, sections.length);
      sections.push({ name: sectionName(file, materialsOfGroup), files: [], cards: [] });
    }
    const index = sectionOf.get(key);
    sections[index].files.push(file);
    fileSection.set(file, index);
  }
  // Identical sheets are found within a group, whose sheet numbers are its own.
  const cardOfSheet = new Map();
  const cards = distinctSheets(files).map(({ file, numbers }, index) => {
    const section = fileSection.get(file);
    sections[section].cards.push(index);
    for (const number of numbers) cardOfSheet.set(JSON.stringify([file.name, number]), index);
    return { file, numbers, section };
  });
  const cardOf = (file) => cardOfSheet.get(JSON.stringify([file.name, file.sheet.number]));
  return {
    count: files.length,
    cards,
    sections: sections.map((section) => {
      const used = sheetsUsed(section.files.map((file) => file.sheet));
      const numbers = section.files.map((file) => file.sheet.number);
      return {
        name: section.name,
        count: used.count,
        percent: used.percent,
        first: Math.min(...numbers),
        last: Math.max(...numbers),
        cards: section.cards,
        files: section.files,
        // Sheet number → card.
        cardOf: new Map(section.files.map((file) => [file.sheet.number, cardOf(file)])),
      };
    }),
    // Position in the package (1 to count) → card.
    cardAt: files.map(cardOf),
  };
}

// "87 sheets · 81% used"
export function sectionFacts(section) {
  return `${section.count} ${section.count === 1 ? "sheet" : "sheets"} · ${section.percent}% used`;
}

// The sheet numbers the navigator takes for `choice` (a section's index, or ALL_MATERIALS:
// the sheets counted through the package).
export function sheetRange(sheets, choice) {
  if (choice === ALL_MATERIALS) return { first: 1, last: sheets.count };
  const { first, last } = sheets.sections[choice];
  return { first, last };
}

// The card that "go to sheet" `text` names for `choice`: { ok: true, card } or
// { ok: false, notice } when the text is no sheet number there.
export function sheetTarget(sheets, choice, text) {
  const { first, last } = sheetRange(sheets, choice);
  const typed = String(text ?? "").trim();
  const number = /^\d+$/.test(typed) ? Number(typed) : NaN;
  const card =
    choice === ALL_MATERIALS
      ? sheets.cardAt[number - 1]
      : sheets.sections[choice]?.cardOf.get(number);
  if (card !== undefined) return { ok: true, card };
  const has = choice === ALL_MATERIALS ? "the package has" : `${sheets.sections[choice].name} has`;
  const range = first === last ? `sheet ${first}` : `sheets ${first} to ${last}`;
  const notice =
    typed === "" ? `Type a sheet number: ${has} ${range}.` : `No sheet ${typed}: ${has} ${range}.`;
  return { ok: false, notice };
}

const DXF = /\.dxf$/i;

// The Generated Files list as lines: each file on its own ({ name }), except that in a long
// list the sheet files of one section that follow each other are one line
// ({ section: its name, names }), and without sheets the DXFs are ({ section: null, names }).
// `sheets`: packageSheets of the package's sheet files.
export function generatedFileLines(fileNames, sheets) {
  if (fileNames.length <= LISTED_IN_FULL) return fileNames.map((name) => ({ name }));
  const sectionOf = new Map();
  for (const section of sheets.sections) {
    for (const file of section.files) sectionOf.set(file.fileName, section);
  }
  const lines = [];
  for (const name of fileNames) {
    // Sheets not known (a package no longer laid out by this cut list): its DXFs as one.
    const section = sectionOf.get(name) ?? (sheets.count === 0 && DXF.test(name) ? DXF : undefined);
    const last = lines[lines.length - 1];
    if (section === undefined) lines.push({ name });
    else if (last?.of === section) last.names.push(name);
    else lines.push({ of: section, names: [name] });
  }
  return lines.map(({ of, names, name }) =>
    names === undefined || names.length === 1
      ? { name: name ?? names[0] }
      : { section: of === DXF ? null : of.name, names },
  );
}
