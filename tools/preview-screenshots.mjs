// Pictures for the documentation: the package screen's DXF previews of the sample job, its
// label sheet printed on Avery 5160, as a PDF page turned into PNG, and its cutting diagrams
// laid out by kerfwise-cli (KERFWISE_CLI, else the repository's build folder).
//
//   node tools/preview-screenshots.mjs [folder]     (default docs/screenshots)
//
// Needs Debian's chromium and poppler-utils (scripts/install-deps installs both).
import { spawnSync } from "node:child_process";
import { mkdir, mkdtemp, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { sampleRows } from "../src/engine/job/sample-job.js";
import {
  launchBrowser,
  newPage,
  repoRoot,
  seededDocument,
  startServer,
} from "../tests/browser/support.mjs";
import { pdfPageToPng, printToPdf } from "../tests/support/printed-sheets.mjs";

const folder = resolve(process.argv[2] ?? join(repoRoot, "docs", "screenshots"));

const cli =
  process.env.KERFWISE_CLI ||
  fileURLToPath(new URL("../build/desktop/src/cli/kerfwise-cli", import.meta.url));

// The window's sheet layouts, answered by kerfwise-cli.
function layOutSheets(request) {
  const result = spawnSync(cli, ["lay_out_sheets", "-"], {
    input: JSON.stringify(request),
    encoding: "utf8",
  });
  if (result.status !== 0) throw new Error(result.stderr || `cannot run ${cli}`);
  return JSON.parse(result.stdout);
}

function sampleDocument() {
  const doc = seededDocument({
    activePage: "production",
    job: {
      customer: "Sample Cabinet Shop",
      name: "Smith Kitchen",
      material: "White Melamine",
      sheet: "49 x 97",
      user: "",
      date: "3/7/2026",
    },
    settings: { labelStock: "avery5160" },
  });
  doc.rows = sampleRows();
  return doc;
}

const server = await startServer();
const browser = await launchBrowser();
const scratch = await mkdtemp(join(tmpdir(), "kerfwise-shots-"));
try {
  await mkdir(folder, { recursive: true });
  const page = await newPage(browser, { width: 1280, height: 1000 });
  await page.addInitScript(
    (text) => localStorage.setItem("kerfwise-v07", text),
    JSON.stringify(sampleDocument()),
  );
  await page.goto(server.url);
  await page.click('#page-actions button:has-text("Build CNC Files")');
  await page.locator("#package-previews .dxf-preview").first().waitFor();
  await page.locator("#package-previews-card").scrollIntoViewIfNeeded();
  await page
    .locator("#package-previews-card")
    .evaluate((card) => card.scrollIntoView({ block: "start" }));
  await page.locator("#toast.show").waitFor({ state: "hidden" });
  await page.screenshot({ path: join(folder, "package-preview.png") });

  await page.click("#print-labels");
  const pdf = join(scratch, "labels.pdf");
  await printToPdf(page, pdf);
  await rm(join(folder, "labels-avery5160.png"), { force: true });
  pdfPageToPng(pdf, join(folder, "labels-avery5160"), { dpi: 110 });
  const diagrams = await newPage(browser, { width: 1280, height: 1000 });
  await diagrams.exposeFunction("layOutSheetsWithCli", layOutSheets);
  await diagrams.addInitScript(() => {
    globalThis.kerfwiseBridge = {
      invoke: (name, args) =>
        name === "lay_out_sheets" ? globalThis.layOutSheetsWithCli(args) : Promise.resolve(null),
    };
  });
  const laidOut = sampleDocument();
  laidOut.settings.sheetLayouts = true;
  await diagrams.addInitScript(
    (text) => localStorage.setItem("kerfwise-v07", text),
    JSON.stringify(laidOut),
  );
  await diagrams.goto(server.url);
  await diagrams.click('#page-actions button:has-text("Build CNC Files")');
  await diagrams.locator("#package-previews .sheet-caption").first().waitFor();
  await diagrams
    .locator("#package-previews-card")
    .evaluate((card) => card.scrollIntoView({ block: "start" }));
  await diagrams.locator("#toast.show").waitFor({ state: "hidden" });
  // The notice fades out after it is hidden.
  await diagrams.waitForTimeout(600);
  await diagrams.screenshot({ path: join(folder, "cutting-diagrams.png") });

  console.log(join(folder, "package-preview.png"));
  console.log(join(folder, "labels-avery5160.png"));
  console.log(join(folder, "cutting-diagrams.png"));
} finally {
  await browser.close();
  await server.close();
  await rm(scratch, { recursive: true, force: true });
}
