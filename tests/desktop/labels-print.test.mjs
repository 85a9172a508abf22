// Print Labels in the real window: the host prints the label view into a PDF of the sheet's
// size in the output folder tree, and the PDF's QR codes read back as the labels' codes.
import { test } from "node:test";
import assert from "node:assert/strict";
import { existsSync, mkdtempSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { buildSamplePackage, setUpWithOutputFolder, startApp } from "./harness.mjs";
import { decodeQrCodes, pdfPageSizes, pdfPageToPng } from "../support/printed-sheets.mjs";

test("sample job, Print Labels, Print: a letter-size PDF in Labels with readable codes; bad sizes refused", async () => {
  const outputFolder = mkdtempSync(join(tmpdir(), "kerfwise-output-"));
  const app = await startApp({ dialogAnswers: [outputFolder] });
  try {
    const { page } = app;
    await setUpWithOutputFolder(page);
    await buildSamplePackage(page);

    await page.click("#print-labels");
    await page.click("#label-print-go");
    const name = "Sample Cabinet Shop - Smith Kitchen - Labels.pdf";
    await page.locator("#toast", { hasText: `Saved ${name}` }).waitFor({ timeout: 30_000 });
    const pdf = join(outputFolder, "Sample Cabinet Shop", "Smith Kitchen", "Labels", name);
    assert.ok(existsSync(pdf));

    const sizes = pdfPageSizes(pdf);
    assert.deepEqual(
      sizes.map((size) => size.map(Math.round)),
      [[612, 792]],
    );
    const codes = await page.$$eval("#label-sheets svg.label-qr", (svgs) =>
      svgs.map((svg) => svg.getAttribute("aria-label")),
    );
    assert.equal(codes.length, 15);
    assert.deepEqual(decodeQrCodes(pdfPageToPng(pdf, join(outputFolder, "sheet"))), codes.sort());

    // Arguments the host cannot print with are refused before anything prints.
    const good = { baseFolder: outputFolder, customer: "C", job: "J", fileName: "x.pdf" };
    const refusals = await page.evaluate(async (base) => {
      const cases = [
        { ...base, pageWidth: "8.5", pageHeight: 11 },
        { ...base, pageHeight: 11 },
        { ...base, pageWidth: 0, pageHeight: 11 },
        { ...base, pageWidth: 8.5, pageHeight: 1000 },
        // Printed pages go beside the labels or the report, nowhere else.
        { ...base, pageWidth: 8.5, pageHeight: 11, category: "../Jobs" },
        { ...base, pageWidth: 8.5, pageHeight: 11, category: 7 },
      ];
      const answers = [];
      for (const args of cases) {
        answers.push(
          await globalThis.kerfwiseBridge.invoke("print_labels_to_pdf", args).then(
            () => "printed",
            (error) => String(error),
          ),
        );
      }
      return answers;
    }, good);
    for (const answer of refusals) assert.match(answer, /^invalid args/);
    assert.equal(existsSync(join(outputFolder, "C")), false);
  } finally {
    await app.close();
  }
});
