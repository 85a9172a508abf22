// The Costs tab: the currency symbol, the shop's rates (banding per length, by type preset too,
// cutting per length of cut, handling per sheet), the markup and what the quote shows. All
// blank at first: a job without prices says nothing of cost.
import { BANDING_PRESET_TYPES, presetBandingKey } from "../../engine/costs.js";
import { jobUnits, MILLIMETRES } from "../../engine/units.js";
import { html } from "../markup.js";
import { caption, panelHeading, switchRow, textField } from "./fields.js";

export function costSettingsPanel(settings) {
  const per = jobUnits(settings) === MILLIMETRES ? "per Metre" : "per Foot";
  const presets = BANDING_PRESET_TYPES.map((type) =>
    textField(`${type} Banding ${per}`, presetBandingKey(type), settings[presetBandingKey(type)]),
  );
  return html`${panelHeading("Costs")}
    ${caption("Sheet prices are set per size on the Materials tab. With any price set, the report gains a cost section and the job a total; Print Quote on the package screen makes a one-page quote.")}
    <div class="settings-grid">
      ${textField("Currency Symbol", "currencySymbol", settings.currencySymbol, { placeholder: "$" })}
      ${textField(`Edge Banding ${per}`, "bandingPrice", settings.bandingPrice)}
      ${presets}
      ${textField(`Cutting ${per} of Cut`, "cutPrice", settings.cutPrice)}
      ${textField("Handling per Sheet", "sheetHandlingPrice", settings.sheetHandlingPrice)}
      ${textField("Markup (%)", "markupPercent", settings.markupPercent)}
    </div>
    ${caption("A material's own banding price is used where no type preset has one; the shop's rate where neither has.")}
    ${switchRow("Show cost details on quotes", "Off: the quote gives the customer the materials and the total only.", "quoteShowsDetails", settings)}`;
}
