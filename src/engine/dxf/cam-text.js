// Text for the TEXT entities of the CAM form: printable ASCII only, with the DXF control codes
// for the symbols a shop writes (degree, diameter, plus-minus), percent signs kept out of
// control sequences, and common non-ASCII characters spelled in ASCII instead of dropped.

// Characters that decomposition does not reduce to ASCII, spelled the way a shop reads them.
const SPELLED = new Map([
  ["½", "1/2"],
  ["¼", "1/4"],
  ["¾", "3/4"],
  ["⅛", "1/8"],
  ["⅜", "3/8"],
  ["⅝", "5/8"],
  ["⅞", "7/8"],
  ["⅓", "1/3"],
  ["⅔", "2/3"],
  ["⅙", "1/6"],
  ["⅚", "5/6"],
  ["⅕", "1/5"],
  ["×", "x"],
  ["÷", "/"],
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
  ["·", "."],
  ["©", "(C)"],
  ["®", "(R)"],
  ["™", "(TM)"],
  ["µ", "u"],
  ["ß", "ss"],
  ["Æ", "AE"],
  ["æ", "ae"],
  ["Œ", "OE"],
  ["œ", "oe"],
  ["ø", "o"],
  ["Ł", "L"],
  ["ł", "l"],
  ["Đ", "D"],
  ["đ", "d"],
  ["Þ", "Th"],
  ["þ", "th"],
  ["ı", "i"],
  ["€", "EUR"],
  ["£", "GBP"],
]);

const FRACTIONS = /^[½¼¾⅛⅜⅝⅞⅓⅔⅙⅚⅕]$/u;

// Symbols with a DXF control code; the reader draws the symbol itself.
const CONTROL_CODES = new Map([
  ["°", "d"],
  ["Ø", "c"],
  ["⌀", "c"],
  ["±", "p"],
]);

// Longest DXF value written: readers of the R12 form keep at most 255 characters of a string.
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

// One cleaned unit: its text in the file and the character a reader draws for it.
function units(value) {
  const result = [];
  for (const character of value) {
    // 23½ is twenty-three and a half: "23 1/2", never "231/2".
    if (FRACTIONS.test(character) && /[0-9]/.test(result.at(-1)?.text ?? "")) {
      result.push({ text: " ", shown: " " });
    }
    if (CONTROL_CODES.has(character)) {
      result.push({ text: `%%${CONTROL_CODES.get(character)}`, shown: character });
      continue;
    }
    for (const plain of spelled(character)) {
      // A caret followed by a character reads as a control character; "^ " is a caret.
      if (plain === "^") result.push({ text: "^ ", shown: "^" });
      else if (plain >= " " && plain <= "~" && plain !== "{" && plain !== "}") {
        result.push({ text: plain, shown: plain });
      }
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
