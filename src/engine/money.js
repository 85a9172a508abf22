// Money as whole cents: prices are read from their text without going through a binary
// fraction, so 0.10 + 0.20 is 30 cents and a total is the sum of its lines to the cent.

// "12.50", "$1,234.5", "7" → cents; "" or anything that is not a sum of money → null.
export function readCents(value) {
  const text = String(value ?? "")
    .trim()
    .replace(/^[^\d.-]+/, "")
    .replace(/,/g, "");
  const match = /^(\d*)(?:\.(\d{0,2})\d*)?$/.exec(text);
  if (text === "" || !match || (match[1] === "" && (match[2] ?? "") === "")) return null;
  const whole = Number(match[1] || "0");
  const cents = Number(((match[2] ?? "") + "00").slice(0, 2));
  const exact = whole * 100 + cents;
  return Number.isSafeInteger(exact) ? exact : null;
}

// A percentage as hundredths of a percent: "15" → 1500, "12.5" → 1250; blank or unread → 0.
export function readBasisPoints(value) {
  const cents = readCents(value);
  return cents === null ? 0 : cents;
}

// `cents` times a quantity that need not be whole (feet of banding), to the nearest cent.
export function timesQuantity(cents, quantity) {
  if (!(quantity > 0)) return 0;
  return Math.round(cents * quantity);
}

// `cents` raised by `basisPoints` hundredths of a percent, the part added rounded half up.
export function markupOf(cents, basisPoints) {
  return Math.round((cents * basisPoints) / 10000);
}

// "$1,234.50", "-$3.00"; a symbol that starts with a space follows the amount ("1,234.50 kr").
export function moneyText(cents, symbol = "$") {
  const sign = cents < 0 ? "-" : "";
  const whole = Math.floor(Math.abs(cents) / 100);
  const part = String(Math.abs(cents) % 100).padStart(2, "0");
  const amount = `${String(whole).replace(/\B(?=(\d{3})+(?!\d))/g, ",")}.${part}`;
  const mark = String(symbol ?? "");
  if (mark.startsWith(" ")) return `${sign}${amount}${mark}`;
  return `${sign}${mark}${amount}`;
}
