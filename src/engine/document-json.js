// The job document as compact JSON, the same text JSON.stringify gives, written after every
// keystroke. The rows are most of the text and change a cell at a time, so each row's JSON is
// kept with the member values it was written from and written again only when one differs;
// long texts (the generated DXFs) keep their escaped form while they stay the same.
const rowJsonCache = new WeakMap();
const longText = 4096;
let longTextJson = new Map();
let longTextJsonNext = new Map();

function isPlain(value) {
  return value === null || typeof value !== "object";
}

function textJson(text) {
  if (text.length < longText) return JSON.stringify(text);
  let json = longTextJson.get(text) ?? longTextJsonNext.get(text);
  if (json === undefined) json = JSON.stringify(text);
  longTextJsonNext.set(text, json);
  return json;
}

// JSON.stringify's text for plain data (no toJSON, no cycles); undefined when it gives none.
function valueJson(value) {
  if (typeof value === "string") return textJson(value);
  if (isPlain(value) || typeof value.toJSON === "function") return JSON.stringify(value);
  if (Array.isArray(value)) {
    return `[${value.map((item) => valueJson(item) ?? "null").join(",")}]`;
  }
  const members = [];
  for (const key of Object.keys(value)) {
    const text = valueJson(value[key]);
    if (text !== undefined) members.push(`${JSON.stringify(key)}:${text}`);
  }
  return `{${members.join(",")}}`;
}

function rowJson(row) {
  if (isPlain(row) || Array.isArray(row)) return valueJson(row) ?? "null";
  const keys = Object.keys(row);
  const cached = rowJsonCache.get(row);
  if (cached && cached.keys.length === keys.length) {
    let same = true;
    for (let i = 0; i < keys.length && same; i += 1) {
      same = keys[i] === cached.keys[i] && row[keys[i]] === cached.values[i];
    }
    if (same) return cached.json;
  }
  const values = keys.map((key) => row[key]);
  const json = valueJson(row);
  // Only rows of plain values can be checked this way; others are written every time.
  if (values.every(isPlain)) rowJsonCache.set(row, { keys, values, json });
  return json;
}

export function documentJson(state) {
  if (isPlain(state) || Array.isArray(state) || typeof state.toJSON === "function") {
    return JSON.stringify(state);
  }
  const members = [];
  for (const key of Object.keys(state)) {
    const value = state[key];
    const text =
      key === "rows" && Array.isArray(value)
        ? `[${value.map(rowJson).join(",")}]`
        : valueJson(value);
    if (text !== undefined) members.push(`${JSON.stringify(key)}:${text}`);
  }
  // Long texts no longer in the document are forgotten.
  longTextJson = longTextJsonNext;
  longTextJsonNext = new Map();
  return `{${members.join(",")}}`;
}
