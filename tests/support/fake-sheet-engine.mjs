// A stand-in for the native `lay_out_sheets` where the real engine is not at hand (the page in
// a plain browser, the page's pure rules under Node): pieces upright, in shelves across each
// sheet's width, a new sheet when the next shelf does not fit. With guillotine cuts each sheet
// carries the cuts of its shelves: the margin's trims, one cut across the width per shelf, one
// along the length per piece and a crosscut for a piece shorter than its shelf. Self-contained,
// so its source can be placed into a page.
export function fakeLayOutSheets(request) {
  const { width: W, length: L } = request.sheets[0];
  const { spacing, margin } = request;
  const sheets = [];
  let sheet = null;
  let x = 0;
  let y = 0;
  let shelf = 0;
  const newSheet = () => {
    sheet = { stock: 0, width: W, length: L, usedAreaRatio: 0, placements: [] };
    sheets.push(sheet);
    x = margin;
    y = margin;
    shelf = 0;
  };
  for (const piece of request.pieces) {
    for (let copy = 0; copy < (piece.quantity ?? 1); copy += 1) {
      if (sheet === null) newSheet();
      if (x + piece.width > W - margin) {
        x = margin;
        y += shelf + spacing;
        shelf = 0;
      }
      if (y + piece.length > L - margin) newSheet();
      sheet.placements.push({
        id: piece.id,
        x,
        y,
        width: piece.width,
        length: piece.length,
        rotated: false,
      });
      sheet.usedAreaRatio += (piece.width * piece.length) / (W * L);
      x += piece.width + spacing;
      shelf = Math.max(shelf, piece.length);
    }
  }
  if (request.cuts === "guillotine") {
    for (const laid of sheets) addFakeCuts(laid, spacing, margin);
  }
  return { sheets };

  // Cut trees as the engine writes them (its frame: x across the width, y along the length).
  function addFakeCuts(laid, kerf, trim) {
    const cuts = [];
    const cut = (stage, at, along, from, to, parent, pieces) => {
      cuts.push({ stage, at, along, from, to, repeat: 1, parent, pieces });
      return cuts.length - 1;
    };
    if (trim > 0) {
      const edge = Math.max(0, trim - kerf);
      cut(0, edge, "width", [0, edge], [W, edge], null, []);
      cut(0, edge, "width", [0, L - edge], [W, L - edge], null, []);
      cut(0, edge, "length", [edge, trim], [edge, L - trim], null, []);
      cut(0, edge, "length", [W - edge, trim], [W - edge, L - trim], null, []);
    }
    const shelves = new Map();
    laid.placements.forEach((p, index) => {
      if (!shelves.has(p.y)) shelves.set(p.y, []);
      shelves.get(p.y).push(index);
    });
    const rows = [];
    for (const [at, items] of shelves) {
      const height = Math.max(...items.map((i) => laid.placements[i].length));
      rows.push({ top: at + height, height, items });
    }
    const shelfCuts = rows.map(({ top, height, items }) =>
      cut(1, height, "width", [trim, top], [W - trim, top], null, items),
    );
    rows.forEach(({ top, height, items }, row) => {
      const pieceCuts = items.map((i) => {
        const p = laid.placements[i];
        const start = top - height;
        return cut(
          2,
          p.width,
          "length",
          [p.x + p.width, start],
          [p.x + p.width, top],
          shelfCuts[row],
          [i],
        );
      });
      items.forEach((i, k) => {
        const p = laid.placements[i];
        if (p.length >= height) return;
        const end = p.y + p.length;
        cut(3, p.length, "width", [p.x, end], [p.x + p.width, end], pieceCuts[k], [i]);
      });
    });
    laid.cuts = cuts;
    laid.stages = cuts.reduce((deepest, c) => Math.max(deepest, c.stage), 0);
    laid.cutCount = cuts.length;
    laid.cutLength = cuts.reduce(
      (sum, c) => sum + Math.hypot(c.to[0] - c.from[0], c.to[1] - c.from[1]),
      0,
    );
  }
}
