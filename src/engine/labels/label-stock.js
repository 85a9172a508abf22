// Label stock: the page and label sizes of the sheets a shop prints part labels on, and where
// each label lands. All sizes are inches, measured from the page's top left corner.

export const LABEL_STOCKS = Object.freeze({
  avery5160: Object.freeze({
    key: "avery5160",
    name: "Avery 5160 (30 per sheet, 2 5/8 x 1 in)",
    page: { width: 8.5, height: 11 },
    label: { width: 2.625, height: 1 },
    columns: 3,
    rows: 10,
    marginTop: 0.5,
    marginLeft: 0.1875,
    gapX: 0.125,
    gapY: 0,
  }),
  avery5163: Object.freeze({
    key: "avery5163",
    name: "Avery 5163 (10 per sheet, 4 x 2 in)",
    page: { width: 8.5, height: 11 },
    label: { width: 4, height: 2 },
    columns: 2,
    rows: 5,
    marginTop: 0.5,
    marginLeft: 0.15625,
    gapX: 0.1875,
    gapY: 0,
  }),
  dymo99012: Object.freeze({
    key: "dymo99012",
    name: "Dymo 99012 (single 3 1/2 x 1 1/8 in labels)",
    page: { width: 3.5, height: 1.125 },
    label: { width: 3.5, height: 1.125 },
    columns: 1,
    rows: 1,
    marginTop: 0,
    marginLeft: 0,
    gapX: 0,
    gapY: 0,
  }),
});

export const DEFAULT_LABEL_STOCK = "avery5160";

// The stock a setting names; an unknown or missing name gives the default stock.
export function labelStock(key) {
  return Object.hasOwn(LABEL_STOCKS, key ?? "")
    ? LABEL_STOCKS[key]
    : LABEL_STOCKS[DEFAULT_LABEL_STOCK];
}

export function labelsPerPage(stock) {
  return stock.columns * stock.rows;
}

// The sheets for `count` labels: [[{ index, x, y }], ...], filled row by row from the top left.
export function labelPages(stock, count) {
  const perPage = labelsPerPage(stock);
  const pages = [];
  for (let index = 0; index < count; index += 1) {
    const slot = index % perPage;
    if (slot === 0) pages.push([]);
    const column = slot % stock.columns;
    const row = Math.floor(slot / stock.columns);
    pages[pages.length - 1].push({
      index,
      x: stock.marginLeft + column * (stock.label.width + stock.gapX),
      y: stock.marginTop + row * (stock.label.height + stock.gapY),
    });
  }
  return pages;
}
