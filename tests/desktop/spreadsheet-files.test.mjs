// Spreadsheet files in the real window (the engine of Qt WebEngine): a workbook picked through
// the dialog is read by the page's vendored reader, and a workbook the page writes is saved as
// bytes through the bridge.
import { test } from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { readCutListFile } from "../../src/engine/sheets/read-cut-list.js";
import { repoRoot, startApp } from "./harness.mjs";

test("a picked workbook is read in the page, and one the page writes is saved whole", async () => {
  const workbook = join(repoRoot, "tests/unit/fixtures/spreadsheets/kitchen.xlsx");
  const app = await startApp({ dialogAnswers: [workbook] });
  try {
    const base = join(app.home, "Output");
    const answer = await app.page.evaluate(async (baseFolder) => {
      const { invoke } = await import("./adapters/bridge.js");
      // Base64 as the bridge carries bytes.
      const bytesOfBase64 = (text) => Uint8Array.from(atob(text), (c) => c.charCodeAt(0));
      const base64OfBytes = (bytes) =>
        btoa(Array.from(bytes, (b) => String.fromCharCode(b)).join(""));
      const { readCutListFile } = await import("./engine/sheets/read-cut-list.js");
      const { writeCutListXlsx } = await import("./engine/sheets/write-cut-list.js");
      const picked = await invoke("pick_spreadsheet_file", { purpose: "cutList" });
      const read = readCutListFile(bytesOfBase64(picked.contentBase64), picked.fileName);
      const written = writeCutListXlsx([{ part: "Côté", qty: "2", width: "23 1/2", length: "30" }]);
      const saved = await invoke("save_output_file", {
        baseFolder,
        customer: "Smith",
        job: "Kitchen",
        category: "Reports",
        fileName: "Smith - Kitchen - Cut List.xlsx",
        contentBase64: base64OfBytes(written),
      });
      return { fileName: picked.fileName, size: picked.size, read, saved };
    }, base);
    assert.equal(answer.fileName, "kitchen.xlsx");
    assert.equal(answer.size, readFileSync(workbook).length);
    assert.deepEqual(answer.read, readCutListFile(readFileSync(workbook), "kitchen.xlsx"));
    assert.equal(answer.read.rows[3][3], "23 1/2");

    const savedPath = join(base, "Smith", "Kitchen", "Reports", "Smith - Kitchen - Cut List.xlsx");
    assert.equal(answer.saved, savedPath);
    const back = readCutListFile(readFileSync(savedPath), "Cut List.xlsx");
    assert.deepEqual(back.rows[1], ["Côté", "", "", "2", "23 1/2", "30"]);
  } finally {
    await app.close();
  }
});
