// Text for the TEXT entities of the CAM form, a UTF-8 file: the characters a stroke font draws
// (ASCII, the Latin-1 letters and signs such as °, ± and Ø, and a few more) written as
// themselves, which every reader shows; other characters spelled in them instead of dropped;
// percent signs kept out of control sequences and carets out of caret notation.

// Characters outside the stroke font that decomposition does not reduce to it, spelled the way
// a shop reads them.
const SPELLED = new Map([
  ["⅛", "1/8"],
  ["⅜", "3/8"],
  ["⅝", "5/8"],
  ["⅞", "7/8"],
  ["⅓", "1/3"],
  ["⅔", "2/3"],
  ["⅙", "1/6"],
  ["⅚", "5/6"],
  ["⅕", "1/5"],
  ["⁄", "/"],
  ["″", '"'],
  ["“", '"'],
  ["”", '"'],
  ["„", '"'],
  ["«", '"'],
  ["»", '"'],
  ["′", "'"],
  ["‘", "'"],
  ["’", "'"],
  ["‚", "'"],
  ["–", "-"],
  ["—", "-"],
  ["‐", "-"],
  ["‑", "-"],
  ["−", "-"],
  ["…", "..."],
  ["•", "*"],
  ["™", "(TM)"],
  ["Œ", "OE"],
  ["Đ", "D"],
  ["đ", "d"],
  ["ı", "i"],
  ["€", "EUR"],
]);

const FRACTIONS = /^[½¼¾⅛⅜⅝⅞⅓⅔⅙⅚⅕]$/u;

// The characters of LibreCAD's standard.lff (Debian package librecad-data) beyond ASCII, as code
// point ranges: a stroke font that has them, so CAD readers draw them rather than a blank.
const STROKE_FONT_RANGES = [
  [0xa1, 0xae],
  [0xb0, 0x100],
  [0x102, 0x102],
  [0x104, 0x107],
  [0x118, 0x119],
  [0x141, 0x144],
  [0x153, 0x153],
  [0x15a, 0x15b],
  [0x160, 0x160],
  [0x168, 0x168],
  [0x179, 0x17e],
  [0x2205, 0x2205],
  [0x2264, 0x2265],
  [0x2300, 0x2300],
];

function inStrokeFont(character) {
  if (character >= " " && character <= "~") return character !== "{" && character !== "}";
  const code = character.codePointAt(0);
  return STROKE_FONT_RANGES.some(([first, last]) => code >= first && code <= last);
}

// Longest DXF value written: some readers keep at most 255 characters of a TEXT's string.
export const CAM_TEXT_LIMIT = 250;

function spelled(character) {
  if (SPELLED.has(character)) return SPELLED.get(character);
  // Accented letters lose their accents (é -> e); superscript digits become digits.
  return character.normalize("NFKD").replace(/[\u0300-\u036f]/g, "");
}

// Two percent signs side by side begin a control sequence ("%%c" draws a diameter sign). The
// escape AutoCAD knows, "%%%", other readers draw as three percent signs, and readers turn a
// "%%c" into the sign however it is preceded, so no spelling draws "%%c" alike everywhere:
// a space goes between the two, which every reader draws as it is.
function separatePercentSigns(list) {
  const result = [];
  for (const unit of list) {
    if (unit.text.startsWith("%") && result.at(-1)?.text.endsWith("%")) {
      result.push({ text: " ", shown: " " });
    }
    result.push(unit);
  }
  return result;
}

// One cleaned unit: its text in the file and the characters a reader draws for it.
function units(value) {
  const characters = [...value];
  const result = [];
  for (let index = 0; index < characters.length; index += 1) {
    const character = characters[index];
    if (character === "^") {
      // A caret followed by a character reads as a control character, so it is written "^ ".
      // Readers without caret notation draw that space too; it stands for the space that
      // follows the caret, if any, so none of them draws two.
      if (characters[index + 1] === " ") index += 1;
      result.push({ text: "^ ", shown: "^ " });
      continue;
    }
    if (inStrokeFont(character)) {
      result.push({ text: character, shown: character });
      continue;
    }
    // 23⅜ is twenty-three and three eighths: "23 3/8", never "233/8".
    if (FRACTIONS.test(character) && /[0-9]/.test(result.at(-1)?.text ?? "")) {
      result.push({ text: " ", shown: " " });
    }
    for (const plain of spelled(character)) {
      if (plain !== "^" && inStrokeFont(plain)) result.push({ text: plain, shown: plain });
    }
  }
  return separatePercentSigns(result);
}

function trimUnits(list) {
  let start = 0;
  let end = list.length;
  while (start < end && list[start].text === " ") start += 1;
  while (end > start && list[end - 1].text === " ") end -= 1;
  return list.slice(start, end);
}

// The value written for a label line and the characters a reader draws for it. Line breaks become
// one space and braces go, as in the default form; the value never splits an escape and stays
// within CAM_TEXT_LIMIT.
export function camText(value) {
  const flat = String(value ?? "").replace(/[\r\n]+/g, " ");
  const kept = [];
  let length = 0;
  for (const unit of trimUnits(units(flat))) {
    if (length + unit.text.length > CAM_TEXT_LIMIT) break;
    kept.push(unit);
    length += unit.text.length;
  }
  const shown = trimUnits(kept);
  return {
    text: shown.map((unit) => unit.text).join(""),
    shown: shown.map((unit) => unit.shown).join(""),
  };
}
