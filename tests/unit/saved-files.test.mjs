import { test } from "node:test";
import assert from "node:assert/strict";
import { containingFolder, savedFilesNotice } from "../../src/engine/saved-files.js";

test("the containing folder of a saved path, with either separator", () => {
  const cases = [
    ["/out/Smith/Kitchen/DXF/Maple.dxf", "/out/Smith/Kitchen/DXF"],
    [
      "C:\\CNC Output\\Smith _ Jones\\Kitchen\\DXF\\MDF.dxf",
      "C:\\CNC Output\\Smith _ Jones\\Kitchen\\DXF",
    ],
    ["/Maple.dxf", "/"],
    ["Maple.dxf", ""],
    [null, ""],
  ];
  for (const [path, folder] of cases) assert.equal(containingFolder(path), folder, String(path));
});

test("several saved files end in one notice that counts them", () => {
  const dxf = ["/out/S/K/DXF/A.dxf", "/out/S/K/DXF/B.dxf", "/out/S/K/DXF/C.dxf"];
  assert.equal(savedFilesNotice(dxf), "Saved 3 files to /out/S/K/DXF");
  assert.equal(
    savedFilesNotice(["/out/S/K/DXF/A.dxf", "/out/S/K/Labels/L.txt"]),
    "Saved 2 files to the output folder",
  );
  // One file has its own notice already; none saved (all downloaded) gives none.
  assert.equal(savedFilesNotice(dxf.slice(0, 1)), null);
  assert.equal(savedFilesNotice([]), null);
});
