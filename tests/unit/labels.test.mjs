// Printed part labels: where the labels of each stock land on the sheet, what each label says,
// and QR codes that a reference decoder (zbarimg) reads back to the same text.
import { describe, test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import {
  LABEL_STOCKS,
  labelPages,
  labelStock,
  labelsPerPage,
} from "../../src/engine/labels/label-stock.js";
import { partLabels } from "../../src/engine/labels/part-labels.js";
import { encodeQr } from "../../src/engine/labels/qr-code.js";
import { cutListRow } from "../support/fixtures.mjs";

describe("label stock", () => {
  test("each stock fills its sheet edge to edge with the published label grid", () => {
    const cases = [
      // stock, labels per page, label size, margins top and side
      ["avery5160", 30, [2.625, 1], [0.5, 0.1875]],
      ["avery5163", 10, [4, 2], [0.5, 0.15625]],
      ["dymo99012", 1, [3.5, 1.125], [0, 0]],
    ];
    for (const [key, perPage, [width, height], [top, side]] of cases) {
      const stock = labelStock(key);
      assert.equal(labelsPerPage(stock), perPage, key);
      assert.deepEqual([stock.label.width, stock.label.height], [width, height], key);
      const [page] = labelPages(stock, perPage);
      assert.equal(page.length, perPage, key);
      const right = Math.max(...page.map((spot) => spot.x)) + width;
      const bottom = Math.max(...page.map((spot) => spot.y)) + height;
      // Margins: top and left as published, and the same again at the bottom and the right.
      assert.deepEqual([page[0].x, page[0].y], [side, top], key);
      assert.ok(Math.abs(stock.page.width - right - side) < 1e-9, `${key} right margin`);
      assert.ok(Math.abs(stock.page.height - bottom - top) < 1e-9, `${key} bottom margin`);
      // No two labels overlap.
      for (const a of page) {
        for (const b of page) {
          if (a === b) continue;
          const apart = Math.abs(a.x - b.x) >= width - 1e-9 || Math.abs(a.y - b.y) >= height - 1e-9;
          assert.ok(apart, `${key}: labels ${a.index} and ${b.index} overlap`);
        }
      }
    }
  });

  test("labels fill rows left to right and go on to a new sheet when one is full", () => {
    const pages = labelPages(LABEL_STOCKS.avery5160, 31);
    assert.deepEqual(
      pages.map((page) => page.length),
      [30, 1],
    );
    assert.deepEqual(pages[0][1], { index: 1, x: 0.1875 + 2.75, y: 0.5 });
    assert.deepEqual(pages[0][3], { index: 3, x: 0.1875, y: 1.5 });
    assert.deepEqual(pages[1][0], { index: 30, x: 0.1875, y: 0.5 });
    assert.deepEqual(labelPages(LABEL_STOCKS.dymo99012, 3).length, 3);
    assert.deepEqual(labelPages(LABEL_STOCKS.avery5163, 0), []);
  });

  test("a missing or unknown stock setting prints on Avery 5160", () => {
    for (const key of [undefined, "", "avery9999", "toString"]) {
      assert.equal(labelStock(key).key, "avery5160", String(key));
    }
  });
});

describe("label contents", () => {
  function job(settings = {}) {
    return {
      job: { customer: "Acme", name: "Kitchen" },
      settings: { includeNotesOnLabels: true, ...settings },
      rows: [
        cutListRow({
          part: "Side",
          material: "MDF",
          qty: "3",
          width: "24",
          length: "30",
          notes: "Grain",
        }),
        cutListRow({ part: "", material: "MDF", qty: "1", width: "10", length: "12", front: "x" }),
        cutListRow({ part: "Bad", qty: "2", width: "", length: "12" }),
      ],
    };
  }

  test("one label per piece, n of N and row-copy part numbers only for repeated rows, a code naming job, part and number", () => {
    const labels = partLabels(job());
    assert.deepEqual(
      labels.map((label) => [label.part, label.copy, label.partNumber, label.code]),
      [
        ["Side", "1 of 3", "1-1", "Kitchen/Side/1"],
        ["Side", "2 of 3", "1-2", "Kitchen/Side/2"],
        ["Side", "3 of 3", "1-3", "Kitchen/Side/3"],
        ["Part", "", "2", "Kitchen/Part/4"],
      ],
    );
    assert.equal(labels[0].job, "Acme - Kitchen");
    assert.equal(labels[0].size, "24 x 30");
    assert.equal(labels[0].notes, "Grain");
    assert.equal(labels[3].banding, "EB: Front");
  });

  test("the size follows the size format and notes follow their switch", () => {
    const [label] = partLabels(job({ labelFormat: "length x width", includeNotesOnLabels: false }));
    assert.equal(label.size, "30 x 24");
    assert.equal(label.notes, "");
  });
});

// A PGM image of the code, four pixels a module, with the quiet zone.
function pgmImage(qr, scale = 4, quiet = 4) {
  const side = (qr.size + 2 * quiet) * scale;
  const pixels = Buffer.alloc(side * side, 255);
  qr.modules.forEach((row, y) => {
    row.forEach((dark, x) => {
      if (!dark) return;
      for (let dy = 0; dy < scale; dy += 1) {
        const start = ((y + quiet) * scale + dy) * side + (x + quiet) * scale;
        pixels.fill(0, start, start + scale);
      }
    });
  });
  return Buffer.concat([Buffer.from(`P5 ${side} ${side} 255\n`), pixels]);
}

describe("QR codes", () => {
  test("a reference decoder reads every code back to its text", () => {
    const folder = mkdtempSync(join(tmpdir(), "kerfwise-qr-"));
    try {
      const cases = [
        // text, level, the version it needs
        ["Kitchen/Side/1", "M", 1],
        ["Smith Kitchen/Upper Door/128", "M", 3],
        ["Shelf 23½ Ø é/Part/7", "M", 2],
        // At the capacities of the byte-mode table: several blocks of two lengths, version
        // information (7 and up), 16-bit counts (10 and up).
        ["x".repeat(122), "M", 7],
        ["y".repeat(272), "L", 11],
        ["z".repeat(667), "M", 21],
      ];
      for (const [text, level, version] of cases) {
        const qr = encodeQr(text, { level });
        assert.equal(qr.version, version, text.slice(0, 20));
        assert.equal(qr.size, version * 4 + 17);
        const file = join(folder, "code.pgm");
        writeFileSync(file, pgmImage(qr));
        const decoded = execFileSync("zbarimg", ["--quiet", "--raw", file], {
          stdio: ["ignore", "pipe", "ignore"],
        });
        assert.equal(decoded.toString("utf8").replace(/\n$/, ""), text, text.slice(0, 20));
      }
    } finally {
      rmSync(folder, { recursive: true, force: true });
    }
  });

  test("a text too long for any version is refused, not cut short", () => {
    assert.equal(encodeQr("a".repeat(2331), { level: "M" }).version, 40);
    assert.throws(() => encodeQr("a".repeat(2332), { level: "M" }), RangeError);
    assert.equal(encodeQr("a".repeat(2953), { level: "L" }).version, 40);
  });
});
