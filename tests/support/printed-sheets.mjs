// Printed label sheets as a printer would get them: the page printed to PDF by Chromium, the
// PDF's page sizes read by pdfinfo, its text by pdftotext, a page turned into PNG by pdftoppm
// and its QR codes read back by zbarimg (poppler-utils and zbar-tools, installed by
// scripts/install-deps).
import { execFileSync } from "node:child_process";

// Prints the page (with its print styles and @page size) into a PDF file.
export async function printToPdf(page, pdfPath) {
  await page.pdf({ path: pdfPath, preferCSSPageSize: true, printBackground: true });
}

// The size of every page in points: [[width, height], ...].
export function pdfPageSizes(pdfPath) {
  const info = execFileSync("pdfinfo", ["-f", "1", "-l", "9999", pdfPath]).toString();
  return [...info.matchAll(/^Page\s+\d+ size:\s+([\d.]+) x ([\d.]+) pts/gm)].map(([, w, h]) => [
    Number(w),
    Number(h),
  ]);
}

// The text of every page, as pdftotext reads it (poppler-utils).
export function pdfText(pdfPath) {
  return execFileSync("pdftotext", ["-layout", pdfPath, "-"]).toString();
}

// One page of the PDF as a PNG file at `dpi`; answers the PNG's path.
export function pdfPageToPng(pdfPath, pngStem, { page = 1, dpi = 300 } = {}) {
  const at = String(page);
  execFileSync("pdftoppm", [
    "-f",
    at,
    "-l",
    at,
    "-r",
    String(dpi),
    "-png",
    "-singlefile",
    pdfPath,
    pngStem,
  ]);
  return `${pngStem}.png`;
}

// The texts of every QR code zbarimg finds in an image, sorted.
export function decodeQrCodes(imagePath) {
  let output;
  try {
    output = execFileSync(
      "zbarimg",
      ["--quiet", "--raw", "-Sdisable", "-Sqrcode.enable", imagePath],
      {
        stdio: ["ignore", "pipe", "ignore"],
      },
    );
  } catch (error) {
    // zbarimg exits 4 when it finds no code at all.
    if (error.status === 4) return [];
    throw error;
  }
  return output
    .toString("utf8")
    .split("\n")
    .filter((line) => line !== "")
    .sort();
}
