// A stand-in for the native `lay_out_sheets` where the real engine is not at hand (the page in
// a plain browser, the page's pure rules under Node): pieces upright, in shelves across each
// sheet's width, a new sheet when the next shelf does not fit. Self-contained, so its source
// can be placed into a page.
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
  return { sheets };
}
