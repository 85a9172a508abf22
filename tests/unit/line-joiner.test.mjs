import { test } from "node:test";
import assert from "node:assert/strict";
import { LineJoiner } from "../../src/engine/dxf/line-joiner.js";

test("the joined text is every part in order with one line break between, at any count", () => {
  // Around the counts where a chunk of parts is joined on its own.
  for (const count of [0, 1, 2, 255, 256, 257, 511, 512, 513, 1000]) {
    const parts = Array.from({ length: count }, (_, index) => (index % 7 === 3 ? "" : `p${index}`));
    for (const endWithBreak of [false, true]) {
      const joiner = new LineJoiner();
      for (const part of parts) joiner.add(part);
      const expected = parts.join("\n") + (endWithBreak ? "\n" : "");
      assert.equal(joiner.text({ endWithBreak }), expected, `${count} parts, ${endWithBreak}`);
    }
  }
});
