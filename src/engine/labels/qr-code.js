// A compact QR code encoder: byte mode (UTF-8), error correction level M or L, the smallest
// version that holds the text, and the mask with the lowest penalty. The result is a square
// matrix of booleans (true = dark module) without the quiet zone.

const LEVELS = {
  // Format bits of the level, error correction codewords per block and block count by version.
  L: {
    bits: 1,
    perBlock: [
      7, 10, 15, 20, 26, 18, 20, 24, 30, 18, 20, 24, 26, 30, 22, 24, 28, 30, 28, 28, 28, 28, 30, 30,
      26, 28, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30,
    ],
    blocks: [
      1, 1, 1, 1, 1, 2, 2, 2, 2, 4, 4, 4, 4, 4, 6, 6, 6, 6, 7, 8, 8, 9, 9, 10, 12, 12, 12, 13, 14,
      15, 16, 17, 18, 19, 19, 20, 21, 22, 24, 25,
    ],
  },
  M: {
    bits: 0,
    perBlock: [
      10, 16, 26, 18, 24, 16, 18, 22, 22, 26, 30, 22, 22, 24, 24, 28, 28, 26, 26, 26, 26, 28, 28,
      28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28,
    ],
    blocks: [
      1, 1, 1, 2, 2, 4, 4, 4, 5, 5, 5, 8, 9, 9, 10, 10, 11, 13, 14, 16, 17, 17, 18, 20, 21, 23, 25,
      26, 28, 29, 31, 33, 35, 37, 38, 40, 43, 45, 47, 49,
    ],
  },
};

export const MAX_VERSION = 40;

// --- Galois field GF(256) with the QR polynomial x^8 + x^4 + x^3 + x^2 + 1 ---

const EXP = new Uint8Array(512);
const LOG = new Uint8Array(256);
{
  let x = 1;
  for (let i = 0; i < 255; i += 1) {
    EXP[i] = x;
    LOG[x] = i;
    x <<= 1;
    if (x & 0x100) x ^= 0x11d;
  }
  for (let i = 255; i < 512; i += 1) EXP[i] = EXP[i - 255];
}

function multiply(a, b) {
  return a === 0 || b === 0 ? 0 : EXP[LOG[a] + LOG[b]];
}

// Generator polynomial of the given degree, highest power first without its leading 1.
function generator(degree) {
  let poly = [1];
  for (let i = 0; i < degree; i += 1) {
    const next = new Array(poly.length + 1).fill(0);
    poly.forEach((coefficient, j) => {
      next[j] ^= coefficient;
      next[j + 1] ^= multiply(coefficient, EXP[i]);
    });
    poly = next;
  }
  return poly.slice(1);
}

function remainder(data, degree) {
  const gen = generator(degree);
  const rest = new Array(degree).fill(0);
  for (const byte of data) {
    const factor = byte ^ rest.shift();
    rest.push(0);
    gen.forEach((coefficient, i) => {
      rest[i] ^= multiply(coefficient, factor);
    });
  }
  return rest;
}

// --- Sizes ---

function sizeOf(version) {
  return version * 4 + 17;
}

// Modules left for data and error correction once the function patterns are placed.
function rawDataModules(version) {
  let modules = (16 * version + 128) * version + 64;
  if (version >= 2) {
    const aligns = Math.floor(version / 7) + 2;
    modules -= (25 * aligns - 10) * aligns - 55;
    if (version >= 7) modules -= 36;
  }
  return modules;
}

function dataCodewords(version, level) {
  const { perBlock, blocks } = LEVELS[level];
  return Math.floor(rawDataModules(version) / 8) - perBlock[version - 1] * blocks[version - 1];
}

function alignmentPositions(version) {
  if (version === 1) return [];
  const count = Math.floor(version / 7) + 2;
  const step = version === 32 ? 26 : Math.ceil((version * 4 + 4) / (count * 2 - 2)) * 2;
  const positions = [6];
  for (let pos = sizeOf(version) - 7; positions.length < count; pos -= step) {
    positions.splice(1, 0, pos);
  }
  return positions;
}

// --- Data ---

function utf8Bytes(text) {
  return Array.from(new TextEncoder().encode(text));
}

function countBits(version) {
  return version <= 9 ? 8 : 16;
}

function chooseVersion(byteCount, level) {
  for (let version = 1; version <= MAX_VERSION; version += 1) {
    const needed = 4 + countBits(version) + byteCount * 8;
    if (needed <= dataCodewords(version, level) * 8) return version;
  }
  return 0;
}

function dataStream(bytes, version, level) {
  const bits = [];
  const push = (value, length) => {
    for (let i = length - 1; i >= 0; i -= 1) bits.push((value >>> i) & 1);
  };
  push(0b0100, 4);
  push(bytes.length, countBits(version));
  for (const byte of bytes) push(byte, 8);
  const capacity = dataCodewords(version, level) * 8;
  push(0, Math.min(4, capacity - bits.length));
  push(0, (8 - (bits.length % 8)) % 8);
  const codewords = [];
  for (let i = 0; i < bits.length; i += 8) {
    codewords.push(bits.slice(i, i + 8).reduce((value, bit) => (value << 1) | bit, 0));
  }
  for (let pad = 0xec; codewords.length < capacity / 8; pad ^= 0xec ^ 0x11) codewords.push(pad);
  return codewords;
}

// Splits the data into blocks, adds each block's error correction and interleaves them.
function finalCodewords(data, version, level) {
  const ecLength = LEVELS[level].perBlock[version - 1];
  const blockCount = LEVELS[level].blocks[version - 1];
  const total = Math.floor(rawDataModules(version) / 8);
  const shortBlocks = blockCount - (total % blockCount);
  const shortLength = Math.floor(total / blockCount) - ecLength;
  const blocks = [];
  let offset = 0;
  for (let i = 0; i < blockCount; i += 1) {
    const length = shortLength + (i < shortBlocks ? 0 : 1);
    const part = data.slice(offset, offset + length);
    offset += length;
    blocks.push({ data: part, ec: remainder(part, ecLength) });
  }
  const result = [];
  for (let i = 0; i <= shortLength; i += 1) {
    for (const block of blocks) if (i < block.data.length) result.push(block.data[i]);
  }
  for (let i = 0; i < ecLength; i += 1) {
    for (const block of blocks) result.push(block.ec[i]);
  }
  return result;
}

// --- Matrix ---

function emptyMatrix(size) {
  return {
    size,
    dark: Array.from({ length: size }, () => new Array(size).fill(false)),
    reserved: Array.from({ length: size }, () => new Array(size).fill(false)),
  };
}

function setFunction(matrix, x, y, dark) {
  matrix.dark[y][x] = dark;
  matrix.reserved[y][x] = true;
}

function drawFinder(matrix, cx, cy) {
  for (let dy = -4; dy <= 4; dy += 1) {
    for (let dx = -4; dx <= 4; dx += 1) {
      const x = cx + dx;
      const y = cy + dy;
      if (x < 0 || y < 0 || x >= matrix.size || y >= matrix.size) continue;
      const ring = Math.max(Math.abs(dx), Math.abs(dy));
      setFunction(matrix, x, y, ring !== 2 && ring !== 4);
    }
  }
}

function drawAlignment(matrix, cx, cy) {
  for (let dy = -2; dy <= 2; dy += 1) {
    for (let dx = -2; dx <= 2; dx += 1) {
      setFunction(matrix, cx + dx, cy + dy, Math.max(Math.abs(dx), Math.abs(dy)) !== 1);
    }
  }
}

function bchBits(value, valueBits, poly, polyBits) {
  let rest = value << (polyBits - 1);
  for (let bit = valueBits + polyBits - 2; bit >= polyBits - 1; bit -= 1) {
    if ((rest >>> bit) & 1) rest ^= poly << (bit - (polyBits - 1));
  }
  return (value << (polyBits - 1)) | rest;
}

function drawFormat(matrix, level, mask) {
  const bits = bchBits((LEVELS[level].bits << 3) | mask, 5, 0x537, 11) ^ 0x5412;
  const bit = (i) => ((bits >>> i) & 1) === 1;
  const size = matrix.size;
  for (let i = 0; i <= 5; i += 1) setFunction(matrix, 8, i, bit(i));
  setFunction(matrix, 8, 7, bit(6));
  setFunction(matrix, 8, 8, bit(7));
  setFunction(matrix, 7, 8, bit(8));
  for (let i = 9; i < 15; i += 1) setFunction(matrix, 14 - i, 8, bit(i));
  for (let i = 0; i < 8; i += 1) setFunction(matrix, size - 1 - i, 8, bit(i));
  for (let i = 8; i < 15; i += 1) setFunction(matrix, 8, size - 15 + i, bit(i));
  setFunction(matrix, 8, size - 8, true);
}

function drawVersion(matrix, version) {
  if (version < 7) return;
  const bits = bchBits(version, 6, 0x1f25, 13);
  for (let i = 0; i < 18; i += 1) {
    const dark = ((bits >>> i) & 1) === 1;
    const a = matrix.size - 11 + (i % 3);
    const b = Math.floor(i / 3);
    setFunction(matrix, a, b, dark);
    setFunction(matrix, b, a, dark);
  }
}

function drawFunctionPatterns(matrix, version, level) {
  const size = matrix.size;
  for (let i = 0; i < size; i += 1) {
    setFunction(matrix, 6, i, i % 2 === 0);
    setFunction(matrix, i, 6, i % 2 === 0);
  }
  drawFinder(matrix, 3, 3);
  drawFinder(matrix, size - 4, 3);
  drawFinder(matrix, 3, size - 4);
  const positions = alignmentPositions(version);
  const last = positions.length - 1;
  positions.forEach((y, i) => {
    positions.forEach((x, j) => {
      const onFinder = (i === 0 && j === 0) || (i === 0 && j === last) || (i === last && j === 0);
      if (!onFinder) drawAlignment(matrix, x, y);
    });
  });
  drawFormat(matrix, level, 0); // reserves the format areas; redrawn with the chosen mask
  drawVersion(matrix, version);
}

// Places the codewords in the zigzag order, two columns at a time from the bottom right.
function drawCodewords(matrix, codewords) {
  const size = matrix.size;
  let index = 0;
  for (let right = size - 1; right >= 1; right -= 2) {
    if (right === 6) right = 5;
    for (let step = 0; step < size; step += 1) {
      for (let j = 0; j < 2; j += 1) {
        const x = right - j;
        const upward = ((right + 1) & 2) === 0;
        const y = upward ? size - 1 - step : step;
        if (matrix.reserved[y][x]) continue;
        if (index < codewords.length * 8) {
          matrix.dark[y][x] = ((codewords[index >>> 3] >>> (7 - (index & 7))) & 1) === 1;
          index += 1;
        }
      }
    }
  }
}

const MASKS = [
  (x, y) => (x + y) % 2 === 0,
  (x, y) => y % 2 === 0,
  (x) => x % 3 === 0,
  (x, y) => (x + y) % 3 === 0,
  (x, y) => (Math.floor(x / 3) + Math.floor(y / 2)) % 2 === 0,
  (x, y) => ((x * y) % 2) + ((x * y) % 3) === 0,
  (x, y) => (((x * y) % 2) + ((x * y) % 3)) % 2 === 0,
  (x, y) => (((x + y) % 2) + ((x * y) % 3)) % 2 === 0,
];

function applyMask(matrix, mask) {
  for (let y = 0; y < matrix.size; y += 1) {
    for (let x = 0; x < matrix.size; x += 1) {
      if (!matrix.reserved[y][x] && MASKS[mask](x, y)) matrix.dark[y][x] = !matrix.dark[y][x];
    }
  }
}

// 1:1:3:1:1 dark-light pattern of a finder, and four light modules.
const FINDER_LIKE = [true, false, true, true, true, false, true];

function finderLikeAt(line, at) {
  for (let k = 0; k < 7; k += 1) if (line[at + k] !== FINDER_LIKE[k]) return false;
  return true;
}

function lightRun(line, from, to) {
  for (let k = from; k < to; k += 1) if (line[k] !== false) return false;
  return true;
}

// Penalty of one line of modules: runs of five or more, and finder-like patterns with four
// light modules on one side.
function linePenalty(line) {
  let score = 0;
  let run = 1;
  for (let i = 1; i <= line.length; i += 1) {
    if (i < line.length && line[i] === line[i - 1]) {
      run += 1;
    } else {
      if (run >= 5) score += run - 2;
      run = 1;
    }
  }
  for (let at = 0; at + 7 <= line.length; at += 1) {
    if (!finderLikeAt(line, at)) continue;
    if (at >= 4 && lightRun(line, at - 4, at)) score += 40;
    if (at + 11 <= line.length && lightRun(line, at + 7, at + 11)) score += 40;
  }
  return score;
}

function penalty(matrix) {
  const { size, dark } = matrix;
  let score = 0;
  for (let y = 0; y < size; y += 1) score += linePenalty(dark[y]);
  const column = new Array(size);
  for (let x = 0; x < size; x += 1) {
    for (let y = 0; y < size; y += 1) column[y] = dark[y][x];
    score += linePenalty(column);
  }
  let darkCount = 0;
  for (let y = 0; y < size; y += 1) {
    for (let x = 0; x < size; x += 1) {
      if (dark[y][x]) darkCount += 1;
      if (
        x < size - 1 &&
        y < size - 1 &&
        dark[y][x] === dark[y][x + 1] &&
        dark[y][x] === dark[y + 1][x] &&
        dark[y][x] === dark[y + 1][x + 1]
      ) {
        score += 3;
      }
    }
  }
  const total = size * size;
  score += Math.floor(Math.abs(darkCount * 20 - total * 10) / total) * 10;
  return score;
}

// The QR code of a text: { version, level, mask, size, modules } where modules[y][x] is true
// for a dark module. Throws a RangeError for a text too long for any version.
export function encodeQr(text, { level = "M" } = {}) {
  if (!LEVELS[level]) throw new RangeError(`Unknown error correction level ${level}.`);
  const bytes = utf8Bytes(String(text ?? ""));
  const version = chooseVersion(bytes.length, level);
  if (version === 0) throw new RangeError("The text is too long for a QR code.");
  const codewords = finalCodewords(dataStream(bytes, version, level), version, level);
  let best = null;
  for (let mask = 0; mask < MASKS.length; mask += 1) {
    const matrix = emptyMatrix(sizeOf(version));
    drawFunctionPatterns(matrix, version, level);
    drawCodewords(matrix, codewords);
    applyMask(matrix, mask);
    drawFormat(matrix, level, mask);
    const score = penalty(matrix);
    if (best === null || score < best.score) best = { score, mask, matrix };
  }
  return {
    version,
    level,
    mask: best.mask,
    size: best.matrix.size,
    modules: best.matrix.dark,
  };
}
