// What a job costs, once prices are set: per material the sheets it takes (new by size, and the
// offcuts it uses) with their prices, edge banding per unit of length (by type preset, else by
// material, else the shop's rate), cutting per unit of cut length and handling per sheet
// (optional), then the markup. Every sum is whole cents (see money.js); a line's cents are
// rounded once, and the totals are the sums of the lines.
import { edgeBandingTotals, materialByName, sheetEstimate } from "./cut-list.js";
import { markupOf, moneyText, readBasisPoints, readCents, timesQuantity } from "./money.js";
import { materialName } from "./names.js";
import { offcutPrice, stockSizes } from "./stock/stock-sizes.js";
import { unitSystem } from "./units.js";
import { fmt, textOf, truthy } from "./values.js";

// The type presets whose banding may have a price of its own.
export const BANDING_PRESET_TYPES = Object.freeze(["Door", "Shelf"]);

export function currencySymbol(settings) {
  const symbol = textOf(settings?.currencySymbol);
  return symbol.trim() === "" ? "$" : symbol;
}

// The setting that holds a type preset's banding price ("bandingPriceDoor").
export function presetBandingKey(type) {
  return `bandingPrice${type}`;
}

function bandingRate(piece, settings, record) {
  if (BANDING_PRESET_TYPES.includes(piece.type)) {
    const rate = readCents(settings?.[presetBandingKey(piece.type)]);
    if (rate !== null) return { rate, source: `${piece.type} banding` };
  }
  const own = readCents(record?.bandingPrice);
  if (own !== null) return { rate: own, source: `${materialName(piece.material)} banding` };
  const shop = readCents(settings?.bandingPrice);
  return shop === null ? null : { rate: shop, source: "Edge banding" };
}

function sizeName(width, length, settings) {
  return `${fmt(width)} x ${fmt(length)} ${unitSystem(settings).key}`;
}

function addLine(lines, key, make) {
  if (!lines.has(key)) lines.set(key, make());
  return lines.get(key);
}

// The laid-out sheets of a material, as cost lines: each size (new sheets) and each offcut.
function laidOutLines(sheets, sizes, settings) {
  const lines = new Map();
  for (const sheet of sheets) {
    if (sheet.offcut !== undefined) {
      const price = offcutPrice(sheet, sizes) ?? 0;
      lines.set(`offcut ${sheet.offcut}`, {
        what: `Offcut ${sheet.offcut} (${sizeName(sheet.width, sheet.length, settings)})`,
        offcut: true,
        count: 1,
        each: price,
        cents: price,
      });
      continue;
    }
    const size = sizes[sheet.size ?? 0] ?? { price: null, thickness: "" };
    const line = addLine(lines, `size ${sheet.size ?? 0}`, () => ({
      what: `${sizeName(sheet.width, sheet.length, settings)} sheet`,
      offcut: false,
      count: 0,
      each: size.price,
      cents: 0,
      thickness: size.thickness,
    }));
    line.count += 1;
    line.cents += line.each ?? 0;
  }
  return [...lines.values()];
}

// In rows (no layouts) a material's sheets are estimated by area on its first size.
function estimatedLines(count, sizes, settings) {
  const first = sizes[0];
  if (count === 0 || first.width === null) return [];
  const each = first.price;
  return [
    {
      what: `${sizeName(first.width, first.length, settings)} sheet (estimated)`,
      offcut: false,
      count,
      each,
      cents: count * (each ?? 0),
      thickness: first.thickness,
    },
  ];
}

// Per material the sheets its pieces take, in the order the materials first come.
function materialSheets(state, groups, pieces) {
  const laid = groups.some((group) => Array.isArray(group.sheets));
  const byMaterial = new Map();
  const entry = (material) =>
    addLine(byMaterial, material, () => ({ material, sheets: [], estimated: 0 }));
  if (laid) {
    for (const group of groups)
      for (const sheet of group.sheets ?? []) entry(sheet.material).sheets.push(sheet);
  } else {
    for (const estimate of sheetEstimate(state, pieces).groups) {
      entry(estimate.material).estimated = estimate.sheets;
    }
  }
  return { laid, materials: [...byMaterial.values()] };
}

// Whether the job has any price to cost it by; without, the report says nothing of cost.
export function costsSet(state) {
  const settings = state?.settings ?? {};
  const materials = Array.isArray(settings.materials) ? settings.materials : [];
  const anyPrice = (record) => stockSizes(record, settings).some((size) => size.price !== null);
  return (
    materials.some((record) => anyPrice(record) || readCents(record?.bandingPrice) !== null) ||
    [
      settings.bandingPrice,
      settings.cutPrice,
      settings.sheetHandlingPrice,
      ...BANDING_PRESET_TYPES.map((type) => settings[presetBandingKey(type)]),
    ].some((value) => readCents(value) !== null)
  );
}

// The length a sheet's pieces are cut along: a sheet the saw cuts in stages knows its cuts
// (trims included), the figure the report and cutting list give; otherwise a router goes round
// every piece, and a panel saw's cut makes two edges at once, so it runs half of that.
function cutLength(sheets, settings) {
  const share = settings?.layoutCuts === "guillotine" ? 0.5 : 1;
  let length = 0;
  for (const sheet of sheets) {
    if (sheet.cutFigures) {
      length += sheet.cutFigures.length;
      continue;
    }
    for (const { piece } of sheet.placed ?? []) {
      length += 2 * (Math.abs(piece.width) + Math.abs(piece.length)) * share;
    }
  }
  return length;
}

// The job's costs from its layout: `groups` as the package lays them out (with `sheets` when
// laid out on sheets), `pieces` every piece. Null when no price is set.
export function jobCosts(state, groups, pieces = groups.flatMap((group) => group.pieces ?? [])) {
  if (!costsSet(state)) return null;
  const settings = state.settings ?? {};
  const system = unitSystem(settings);
  const { laid, materials: used } = materialSheets(state, groups, pieces);
  const materials = used.map(({ material, sheets, estimated }) => {
    const record = materialByName(state, material);
    const sizes = stockSizes(record, settings);
    const lines = laid
      ? laidOutLines(sheets, sizes, settings)
      : estimatedLines(estimated, sizes, settings);
    const cents = lines.reduce((sum, line) => sum + line.cents, 0);
    return { material: materialName(material), lines, cents };
  });
  const sheetsCents = materials.reduce((sum, entry) => sum + entry.cents, 0);

  const bandingLines = new Map();
  for (const piece of pieces) {
    const { inches } = edgeBandingTotals([piece]);
    if (!(inches > 0)) continue;
    const rate = bandingRate(piece, settings, materialByName(state, piece.material));
    if (!rate) continue;
    const line = addLine(bandingLines, `${rate.source} ${rate.rate}`, () => ({
      what: rate.source,
      rate: rate.rate,
      length: 0,
    }));
    line.length += inches / system.bandingDivisor;
  }
  const banding = [...bandingLines.values()].map((line) => ({
    ...line,
    cents: timesQuantity(line.rate, line.length),
  }));
  const bandingCents = banding.reduce((sum, line) => sum + line.cents, 0);

  const sheets = used.flatMap((entry) => entry.sheets);
  const sheetCount = laid ? sheets.length : used.reduce((sum, entry) => sum + entry.estimated, 0);
  const cutRate = readCents(settings.cutPrice);
  const cutting =
    cutRate === null || !laid
      ? null
      : (() => {
          const length = cutLength(sheets, settings) / system.bandingDivisor;
          return { rate: cutRate, length, cents: timesQuantity(cutRate, length) };
        })();
  const handlingRate = readCents(settings.sheetHandlingPrice);
  const handling =
    handlingRate === null
      ? null
      : { rate: handlingRate, sheets: sheetCount, cents: handlingRate * sheetCount };

  const subtotal = sheetsCents + bandingCents + (cutting?.cents ?? 0) + (handling?.cents ?? 0);
  const markupBasisPoints = readBasisPoints(settings.markupPercent);
  const markup = markupOf(subtotal, markupBasisPoints);
  return {
    symbol: currencySymbol(settings),
    lengthUnit: system.bandingUnit,
    materials,
    sheetsCents,
    banding,
    bandingCents,
    cutting,
    handling,
    subtotal,
    markupBasisPoints,
    markup,
    total: subtotal + markup,
  };
}

function percentText(basisPoints) {
  const whole = Math.floor(basisPoints / 100);
  const part = basisPoints % 100;
  return part === 0 ? `${whole}%` : `${whole}.${String(part).padStart(2, "0").replace(/0$/, "")}%`;
}

// The report's cost section as lines of text.
export function costReportLines(costs) {
  if (!costs) return [];
  const money = (cents) => moneyText(cents, costs.symbol);
  const lines = ["", "Costs"];
  for (const entry of costs.materials) {
    for (const line of entry.lines) {
      const thickness = line.thickness ? `, ${line.thickness}` : "";
      const priced =
        line.each === null ? " (no price set)" : ` @ ${money(line.each)} = ${money(line.cents)}`;
      lines.push(`${entry.material}: ${line.count} x ${line.what}${thickness}${priced}`);
    }
  }
  lines.push(`Sheets: ${money(costs.sheetsCents)}`);
  for (const line of costs.banding) {
    lines.push(
      `${line.what}: ${line.length.toFixed(2)} ${costs.lengthUnit} @ ${money(line.rate)} = ${money(line.cents)}`,
    );
  }
  if (costs.cutting) {
    const { length, rate, cents } = costs.cutting;
    lines.push(
      `Cutting: ${length.toFixed(2)} ${costs.lengthUnit} @ ${money(rate)} = ${money(cents)}`,
    );
  }
  if (costs.handling) {
    const { sheets, rate, cents } = costs.handling;
    lines.push(`Sheet handling: ${sheets} sheet(s) @ ${money(rate)} = ${money(cents)}`);
  }
  lines.push(`Subtotal: ${money(costs.subtotal)}`);
  if (costs.markupBasisPoints !== 0) {
    lines.push(`Markup ${percentText(costs.markupBasisPoints)}: ${money(costs.markup)}`);
  }
  lines.push(`Job Total: ${money(costs.total)}`);
  return lines;
}

// Whether the quote shows the figures behind its total (off: only materials and the total).
export function quoteShowsDetails(settings) {
  return truthy(settings?.quoteShowsDetails);
}
