// File bytes carried through the bridge, whose JSON holds text only: the native side answers a
// picked file's bytes and takes a binary file to save as base64.

// Pieces small enough for String.fromCharCode's argument list.
const PIECE = 0x8000;

export function base64OfBytes(bytes) {
  const data = bytes instanceof Uint8Array ? bytes : new Uint8Array(bytes);
  let binary = "";
  for (let at = 0; at < data.length; at += PIECE) {
    binary += String.fromCharCode(...data.subarray(at, at + PIECE));
  }
  return btoa(binary);
}

// The bytes, or null when the text is not base64.
export function bytesOfBase64(text) {
  let binary;
  try {
    binary = atob(String(text ?? ""));
  } catch {
    return null;
  }
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i += 1) bytes[i] = binary.charCodeAt(i);
  return bytes;
}
