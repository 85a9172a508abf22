// What a workbook's zip says it holds, checked before the spreadsheet library inflates anything:
// the sizes its central directory declares, so a small file that unpacks to gigabytes (a zip
// bomb) is refused at once. This reads the directory's records and each entry's local header,
// nothing more; the library reads the workbook itself.

const END_SIGNATURE = 0x06054b50;
const ENTRY_SIGNATURE = 0x02014b50;
const LOCAL_SIGNATURE = 0x04034b50;
const END_RECORD_BYTES = 22;
const LONGEST_COMMENT = 0xffff;
// Sizes and counts a zip of over 4 GB or 65,535 entries writes in place of the real ones.
const ZIP64_SIZE = 0xffffffff;
const ZIP64_COUNT = 0xffff;
const DEFLATED = 8;
const HAS_DATA_DESCRIPTOR = 0x8;

export const ZIP_LIMITS = Object.freeze({
  // No cut list comes near these: a 20,000-row sheet unpacks to a few megabytes.
  mostUnpackedBytes: 100 * 1024 * 1024,
  mostEntries: 10000,
  // Workbook XML packs about 5 to 20 to 1; only a crafted entry packs tighter than this.
  mostRatio: 100,
  // Small entries may pack tightly without costing anything.
  ratioFromBytes: 1024 * 1024,
});

export const ZIP_SIGNATURE = [0x50, 0x4b, 0x03, 0x04];

function u16(bytes, at) {
  return bytes[at] | (bytes[at + 1] << 8);
}

function u32(bytes, at) {
  return (bytes[at] | (bytes[at + 1] << 8) | (bytes[at + 2] << 16) | (bytes[at + 3] << 24)) >>> 0;
}

function findEndRecord(bytes) {
  const earliest = Math.max(0, bytes.length - END_RECORD_BYTES - LONGEST_COMMENT);
  for (let at = bytes.length - END_RECORD_BYTES; at >= earliest; at -= 1) {
    if (u32(bytes, at) === END_SIGNATURE) return at;
  }
  return -1;
}

// The entries the central directory lists: { name, method, packed, unpacked, localAt }, or
// { broken: true } when the directory cannot be read, { huge: true } when it uses the
// sizes of a zip larger than any workbook.
function directoryEntries(bytes) {
  const end = findEndRecord(bytes);
  if (end < 0) return { broken: true };
  const count = u16(bytes, end + 10);
  const size = u32(bytes, end + 12);
  const offset = u32(bytes, end + 16);
  if (count === ZIP64_COUNT || size === ZIP64_SIZE || offset === ZIP64_SIZE) return { huge: true };
  if (offset + size > end) return { broken: true };
  const entries = [];
  let at = offset;
  for (let i = 0; i < count; i += 1) {
    if (at + 46 > end || u32(bytes, at) !== ENTRY_SIGNATURE) return { broken: true };
    const nameLength = u16(bytes, at + 28);
    const entry = {
      method: u16(bytes, at + 10),
      packed: u32(bytes, at + 20),
      unpacked: u32(bytes, at + 24),
      localAt: u32(bytes, at + 42),
      name: String.fromCharCode(...bytes.subarray(at + 46, at + 46 + nameLength)),
    };
    if (entry.packed === ZIP64_SIZE || entry.unpacked === ZIP64_SIZE) return { huge: true };
    entries.push(entry);
    at += 46 + nameLength + u16(bytes, at + 30) + u16(bytes, at + 32);
  }
  return { entries };
}

// Answers { ok: true, bytes, names } or { ok: false, reason } with reason "broken",
// "too-large" or "too-tight" (with the figure concerned). Where an entry's local header leaves
// its size to a trailing descriptor (LibreOffice writes them so), `bytes` is a copy with the
// directory's size written into that header: the library then inflates into a buffer of the
// declared size instead of one that grows for as long as the data lasts.
export function checkZip(bytes, limits = ZIP_LIMITS) {
  const listed = directoryEntries(bytes);
  if (listed.broken) return { ok: false, reason: "broken" };
  if (listed.huge) return { ok: false, reason: "too-large" };
  const { entries } = listed;
  if (entries.length > limits.mostEntries) return { ok: false, reason: "too-many" };
  let total = 0;
  const toFill = [];
  for (const entry of entries) {
    total += entry.unpacked;
    if (total > limits.mostUnpackedBytes) return { ok: false, reason: "too-large" };
    const ratio = entry.unpacked / Math.max(1, entry.packed);
    if (entry.unpacked > limits.ratioFromBytes && ratio > limits.mostRatio) {
      return { ok: false, reason: "too-tight", ratio: Math.floor(ratio) };
    }
    const at = entry.localAt;
    if (at + 30 > bytes.length || u32(bytes, at) !== LOCAL_SIGNATURE) {
      return { ok: false, reason: "broken" };
    }
    if (entry.method !== DEFLATED) continue;
    // A deflated entry's data is inflated by the size its local header declares: that must be
    // the directory's size, or left to the descriptor and filled in here.
    const localUnpacked = u32(bytes, at + 22);
    const descriptor = (u16(bytes, at + 6) & HAS_DATA_DESCRIPTOR) !== 0;
    if (entry.unpacked === 0 && entry.packed > 2) return { ok: false, reason: "broken" };
    if (descriptor && localUnpacked === 0) toFill.push(entry);
    else if (localUnpacked !== entry.unpacked) return { ok: false, reason: "broken" };
  }
  return { ok: true, bytes: withSizes(bytes, toFill), names: entries.map((entry) => entry.name) };
}

function withSizes(bytes, entries) {
  if (entries.length === 0) return bytes;
  const copy = new Uint8Array(bytes);
  const view = new DataView(copy.buffer, copy.byteOffset, copy.byteLength);
  for (const entry of entries) {
    view.setUint32(entry.localAt + 18, entry.packed, true);
    view.setUint32(entry.localAt + 22, entry.unpacked, true);
  }
  return copy;
}

export function startsWith(bytes, signature) {
  return signature.every((byte, i) => bytes[i] === byte);
}
