// The six settings panels, each drawn from the current settings as markup.
import { lengthSettingReading, sheetTextReading } from "../../engine/length-reading.js";
import { LABEL_ORDERS, cabinetsOn, labelOrder } from "../../engine/cabinets.js";
import { LABEL_STOCKS, labelStock } from "../../engine/labels/label-stock.js";
import { materialNames } from "../../engine/material-choices.js";
import { FRACTION_SWITCH_LABEL } from "../../engine/number-reading.js";
import { sheetOutlineKey, sheetOutlineSetting } from "../../engine/layout/package-layout.js";
import { FIRST_CUTS, SAW_STAGES } from "../../engine/layout/sheet-layout.js";
import { nestRotation, nestRotationChoices } from "../../engine/parts/nesting.js";
import { MILLIMETRES, jobUnits, unitChoices } from "../../engine/units.js";
import { truthy } from "../../engine/values.js";
import { html } from "../markup.js";
import { defaultAccent, defaultAccent2, displayScales, themes } from "./appearance.js";
import { materialsPanel } from "./materials-panel.js";
import { costSettingsPanel } from "./cost-settings.js";
import { caption, panelHeading, selectField, switchRow, textField } from "./fields.js";

export const settingsTabs = [
  { id: "general", label: "General", draw: renderGeneralSettings },
  { id: "appearance", label: "Appearance", draw: renderAppearanceSettings },
  { id: "materials", label: "Materials", draw: renderMaterialSettings },
  { id: "dxf", label: "DXF Output", draw: renderDxfSettings },
  { id: "labels", label: "Labels", draw: renderLabelSettings },
  { id: "costs", label: "Costs", draw: costSettingsPanel },
  { id: "assistant", label: "Assistant", draw: renderAssistantSettings },
];

const layoutCutChoices = [
  { value: "free", label: "Free (CNC router)" },
  { value: "guillotine", label: "Guillotine (panel saw)" },
];

const sawStageChoices = [
  { value: 2, label: "2 (rip, crosscut)" },
  { value: 3, label: "3 (rip, crosscut, trim)" },
  { value: 0, label: "Unlimited" },
];

const firstCutChoices = [
  { value: "length", label: "Along the length (rip)" },
  { value: "width", label: "Across the width" },
  { value: "either", label: "Either" },
];

// A panel saw's stages and first cut, offered only with guillotine cuts; a job from before
// them shows what its layouts are asked with: three stages, either way.
function sawFields(settings) {
  if (settings.layoutCuts !== "guillotine") return "";
  const stages = SAW_STAGES.includes(Number(settings.layoutStages ?? 3))
    ? Number(settings.layoutStages ?? 3)
    : 3;
  const firstCut = FIRST_CUTS.includes(settings.layoutFirstCut)
    ? settings.layoutFirstCut
    : "either";
  return html`${selectField("Saw Stages", { id: "setting-layoutStages", "data-setting": "layoutStages", "data-number": "" }, sawStageChoices, stages)}
      ${selectField("First Cut", { id: "setting-layoutFirstCut", "data-setting": "layoutFirstCut" }, firstCutChoices, firstCut)}`;
}

const labelStockChoices = Object.values(LABEL_STOCKS).map((stock) => ({
  value: stock.key,
  label: stock.name,
}));

export const outputFolderFieldId = "settings-output-folder";

// A length setting's field, with the note that says how its text is read.
function lengthField(label, key, settings) {
  const reading = { kind: "length", ...lengthSettingReading(key, settings[key], settings) };
  return textField(label, key, settings[key], { reading });
}

function sheetField(label, key, settings) {
  const reading = { kind: "sheet", ...sheetTextReading(settings[key], settings) };
  return textField(label, key, settings[key], { reading });
}

export function renderGeneralSettings(settings) {
  const folderPlaceholder = "Choose where DXFs, labels, and reports should be saved";
  return html`${panelHeading("General")}
    <div class="settings-grid">
      ${textField("Company Name", "companyName", settings.companyName)}
      ${textField("Default User", "defaultUser", settings.defaultUser)}
      ${selectField("Default Material", { id: "setting-defaultMaterial", "data-setting": "defaultMaterial" }, materialNames(settings), settings.defaultMaterial)}
      ${sheetField("Default Sheet Size", "defaultSheet", settings)}
      ${selectField("Units", { id: "setting-units", "data-units": "" }, unitChoices, jobUnits(settings))}
    </div>
    <div class="settings-folder">
      <div class="settings-folder-row">
        ${textField("Default File Location", "outputFolder", settings.outputFolder, { id: outputFolderFieldId, placeholder: folderPlaceholder })}
        <button type="button" class="btn" data-action="browse-output-folder">Browse</button>
      </div>
      ${caption("Output is saved under Customer / Job Name / DXF, Labels, and Reports when running inside the desktop app.")}
    </div>
    ${switchRow("Dense production grid", "Keeps more rows visible on smaller screens.", "denseGrid", settings)}
    ${switchRow(FRACTION_SWITCH_LABEL, fractionCaption(settings), "fractionInput", settings)}`;
}

function fractionCaption(settings) {
  if (jobUnits(settings) === MILLIMETRES) return "Inches only: sizes in millimetres are decimals.";
  return "Reads 23 1/2, 23-1/2 and 1/2 in widths and lengths as 23.5, 23.5 and 0.5; labels print sizes typed so as fractions.";
}

function colourValue(value, fallback) {
  const text = String(value ?? "").trim();
  return /^#[0-9a-fA-F]{6}$/.test(text) ? text.toLowerCase() : fallback;
}

export function renderAppearanceSettings(settings) {
  const themeNames = themes.map((theme) => theme.name);
  const scales = displayScales.map((scale) => ({ value: scale.value, label: scale.label }));
  const scaleChosen = displayScales.some((scale) => scale.value === Number(settings.fontScale))
    ? Number(settings.fontScale)
    : null;
  return html`${panelHeading("Appearance")}
    <div class="settings-grid">
      ${selectField("Theme Preset", { id: "setting-theme", "data-theme-preset": "" }, themeNames, settings.theme)}
      ${selectField("Display Scale", { id: "setting-fontScale", "data-setting": "fontScale", "data-number": "" }, scales, scaleChosen)}
      <label class="settings-field" for="setting-accent"><span class="settings-label">Primary Color</span>
        <input id="setting-accent" type="color" data-setting="accent" value="${colourValue(settings.accent, defaultAccent)}"></label>
      <label class="settings-field" for="setting-accent2"><span class="settings-label">Secondary Color</span>
        <input id="setting-accent2" type="color" data-setting="accent2" value="${colourValue(settings.accent2, defaultAccent2)}"></label>
    </div>`;
}

export function renderMaterialSettings(settings) {
  return html`${panelHeading("Materials")}${materialsPanel(settings)}`;
}

export function renderDxfSettings(settings) {
  return html`${panelHeading("DXF Output")}
    ${switchRow("Save each build into the output folder", "Build CNC Files and Regenerate write the DXFs, labels and report into the output folder, and move sheet files the new build no longer makes into DXF / Earlier builds.", "saveEachBuild", settings)}
    ${switchRow("Group DXFs by material", "Creates one DXF for each material.", "groupDxfByMaterial", settings)}
    ${switchRow("Include text inside rectangles", "Part name, size, edge banding, and notes.", "includeDxfText", settings)}
    ${switchRow("DXF for CAM", `${jobUnits(settings) === MILLIMETRES ? "Millimetre" : "Inch"} units, named layers, each part one closed outline, labels kept inside their parts.`, "dxfForCam", settings)}
    ${caption(jobUnits(settings) === MILLIMETRES ? "Plain DXF declares no units; DXF for CAM declares millimetres, so no CAM program can mistake them." : "Plain DXF declares no units, so CAM programs may read it as millimetres; DXF for CAM declares inches.")}
    <div class="settings-grid">
      ${lengthField("Spacing Between Parts", "dxfSpacing", settings)}
      ${textField("Parts Per Row", "partsPerRow", settings.partsPerRow)}
      ${lengthField("DXF Label Min Size", "dxfLabelMin", settings)}
      ${lengthField("DXF Label Max Size", "dxfLabelMax", settings)}
      ${textField("DXF Label Line Spacing", "dxfLabelLineSpacing", settings.dxfLabelLineSpacing)}
    </div>
    ${caption("VCarve sheet-size behavior is intentionally unchanged. Kerfwise still sends one parts dump for nesting; these settings only make the text inside each rectangle easier to read on printed job sheets.")}
    <h3 class="settings-subheading">Sheet Layouts</h3>
    ${switchRow("Lay pieces out on sheets", "Each material's pieces placed on its sheets: one DXF per sheet, cutting diagrams, sheet counts, and the material, sheet and part number (row and copy) on every label. Needs the desktop program.", "sheetLayouts", settings)}
    ${switchRow("Draw the sheet outline", truthy(settings.dxfForCam) ? "In DXF for CAM, off by default: CAM programs cut every line they are given, the sheet's edge too." : "Each sheet's edge on its own layer, SHEET.", sheetOutlineKey(settings), { ...settings, [sheetOutlineKey(settings)]: sheetOutlineSetting(settings) })}
    ${switchRow("Pieces may be turned", "Materials marked as having grain keep every piece's length along the sheet's length.", "layoutRotation", settings)}
    <div class="settings-grid">
      ${selectField("Cuts", { id: "setting-layoutCuts", "data-setting": "layoutCuts", "data-redraw": "" }, layoutCutChoices, settings.layoutCuts === "guillotine" ? "guillotine" : "free")}
      ${sawFields(settings)}
      ${lengthField("Bit or Kerf Width", "layoutSpacing", settings)}
      ${lengthField("Trim at Sheet Edges", "layoutMargin", settings)}
    </div>
    <h3 class="settings-subheading">Part Library</h3>
    ${switchRow("Prepare drawings for cutting", "Blocks exploded, hatches, dimensions and other annotation left out of jobs, sizes measured along arcs and curves, drawings from older CAD programs read in their code page, and each added file kept or refused on its own.", "prepareDrawings", settings)}
    ${switchRow("Nest on sheets", "Each material's copies nested by their outlines on its sheets: one DXF per sheet with cutting diagrams, using the sheet sizes and grain of Materials and the bit width and trim above. Needs the desktop program.", "nestOnSheets", settings)}
    <div class="settings-grid">
      ${selectField("Turning Copies", { id: "setting-nestRotation", "data-setting": "nestRotation" }, nestRotationChoices, nestRotation(settings))}
    </div>
    ${caption("Copies of a material with grain take half turns at most, keeping their length along the sheet's length.")}
    <h3 class="settings-subheading">Edge Banding Presets</h3>
    ${switchRow("Door edge preset", "When Type is Door, check Front, Back, Left, and Right.", "autoDoorEdges", settings)}
    ${switchRow("Shelf edge preset", "When Type is Shelf, check Front only.", "autoShelfFront", settings)}`;
}

export function renderLabelSettings(settings) {
  return html`${panelHeading("Labels")}
    <div class="settings-grid">
      ${selectField("Size Format", { id: "setting-labelFormat", "data-setting": "labelFormat" }, ["width x length", "length x width"], settings.labelFormat)}
      ${selectField("Label Stock", { id: "setting-labelStock", "data-setting": "labelStock" }, labelStockChoices, labelStock(settings.labelStock).key)}
    </div>
    ${switchRow("Include notes on labels", "Adds notes under material and edge information.", "includeNotesOnLabels", settings)}
    ${switchRow("Group parts by cabinet", "A Cabinet column before Part in the cut list; labels, label sheets and cutting diagrams name each part's cabinet, and the report lists the parts of each cabinet.", "groupByCabinet", settings)}
    <div class="settings-grid">
      ${selectField("Label Order", { id: "setting-labelOrder", "data-setting": "labelOrder" }, labelOrderChoices(settings), labelOrder(settings))}
      ${textField("First Part Number", "firstPartNumber", settings.firstPartNumber)}
    </div>`;
}

// Labels sort by cabinet only while there is a Cabinet column.
function labelOrderChoices(settings) {
  return LABEL_ORDERS.filter((choice) => choice.value !== "cabinet" || cabinetsOn(settings));
}

export function renderAssistantSettings(settings) {
  const quotes = Array.isArray(settings.quotes) ? settings.quotes : [];
  // The parser drops one line break right after <textarea>, so one is given to it.
  const quotesText = `\n${quotes.map((quote) => String(quote ?? "")).join("\n")}`;
  return html`${panelHeading("Kerfwise Assistant")}
    ${switchRow("Welcome messages", "Time-aware greetings on the home screen.", "welcomeMessages", settings)}
    ${switchRow("Daily quotes and messages", "Encouraging shop-focused thoughts without cluttering the work screen.", "dailyQuotes", settings)}
    ${switchRow("Business and leadership messages", "Shop, business, leadership, stewardship, and craftsmanship quotes.", "showBusinessMessages", settings)}
    ${switchRow("Bible verses", "KJV verses focused on diligence, order, stewardship, counsel, and faithful work.", "showScriptureMessages", settings)}
    <div class="settings-grid">
      ${selectField("Assistant Mode", { id: "setting-assistantMode", "data-setting": "assistantMode" }, ["Focus", "Standard", "Encouragement"], settings.assistantMode)}
    </div>
    <label class="settings-field settings-quotes" for="setting-quotes"><span class="settings-label">Quotes and Messages</span>
      <textarea id="setting-quotes" data-quotes rows="12" spellcheck="false">${quotesText}</textarea></label>
    ${caption("One message per line.")}`;
}
