// A stand-in for the window's offcut inventory and for a layout engine that takes limited stock
// first, for the page in a plain browser. Self-contained, so its source can be placed into a
// page: `fakeInventory(seed)` answers the inventory's commands and `lay_out_sheets` as
// `invoke(name, args)` would, keeping the offcuts in memory (and in `__inventory`).
export function fakeInventory(seed) {
  const inventory = seed.map((offcut) => ({ ...offcut }));
  globalThis.__inventory = inventory;
  let next = 100;
  let lastMark = null;
  const copy = (list) => list.map((offcut) => ({ ...offcut }));
  const take = (codes) => {
    const gone = [];
    for (const code of codes) {
      const at = inventory.findIndex((offcut) => offcut.code === code);
      if (at < 0) throw `There is no offcut ${code}.`;
      gone.push(...inventory.splice(at, 1));
    }
    return gone;
  };
  const put = (list, job = "") =>
    list.map((entry) => {
      const offcut = {
        code: entry.code ?? `OC-${String((next += 1)).padStart(6, "0")}`,
        material: entry.material,
        width: entry.width,
        length: entry.length,
        grain: entry.grain ?? "none",
        job: entry.job ?? job,
        thickness: entry.thickness ?? null,
        sheet: entry.sheet ?? null,
        added: entry.added ?? "2026-03-07",
        note: entry.note ?? "",
      };
      inventory.push(offcut);
      return offcut;
    });
  // Each limited stock record holds one piece per sheet when it fits; the rest go in shelves on
  // the first size without a quantity.
  const layOut = (request) => {
    const sheets = [];
    const waiting = request.pieces.flatMap((piece) =>
      Array.from({ length: piece.quantity ?? 1 }, () => piece),
    );
    request.sheets.forEach((stock, index) => {
      for (let n = 0; n < (stock.quantity ?? 0); n += 1) {
        const fit = waiting.findIndex(
          (piece) =>
            piece.width <= stock.width - 2 * request.margin &&
            piece.length <= stock.length - 2 * request.margin,
        );
        if (fit < 0) return;
        const [piece] = waiting.splice(fit, 1);
        sheets.push({
          stock: index,
          width: stock.width,
          length: stock.length,
          usedAreaRatio: (piece.width * piece.length) / (stock.width * stock.length),
          placements: [
            {
              id: piece.id,
              x: request.margin,
              y: request.margin,
              width: piece.width,
              length: piece.length,
              rotated: false,
            },
          ],
        });
      }
    });
    const index = request.sheets.findIndex((stock) => stock.quantity === undefined);
    const { width: W, length: L } = request.sheets[index];
    let sheet = null;
    let x = 0;
    let y = 0;
    let shelf = 0;
    for (const piece of waiting) {
      if (sheet !== null && x + piece.width > W - request.margin) {
        x = request.margin;
        y += shelf + request.spacing;
        shelf = 0;
      }
      if (sheet === null || y + piece.length > L - request.margin) {
        sheet = { stock: index, width: W, length: L, usedAreaRatio: 0, placements: [] };
        sheets.push(sheet);
        x = request.margin;
        y = request.margin;
        shelf = 0;
      }
      sheet.placements.push({
        id: piece.id,
        x,
        y,
        width: piece.width,
        length: piece.length,
        rotated: false,
      });
      sheet.usedAreaRatio += (piece.width * piece.length) / (W * L);
      x += piece.width + request.spacing;
      shelf = Math.max(shelf, piece.length);
    }
    return { sheets };
  };
  const answer = (name, args) => {
    if (name === "lay_out_sheets") return layOut(args);
    if (name === "list_offcuts") {
      return {
        offcuts: copy(inventory.filter((o) => !args.material || o.material === args.material)),
      };
    }
    if (name === "add_offcuts") return { offcuts: copy(put(args.offcuts)) };
    if (name === "edit_offcut") {
      const offcut = inventory.find((entry) => entry.code === args.code);
      if (!offcut) throw `There is no offcut ${args.code}.`;
      for (const key of ["width", "length", "grain", "note"]) {
        if (args[key] !== undefined) offcut[key] = args[key];
      }
      return { offcut: { ...offcut } };
    }
    if (name === "remove_offcuts") return { removed: copy(take(args.codes)) };
    if (name === "mark_job_cut") {
      const removed = take(args.used);
      const added = put(args.leftovers, args.job);
      lastMark = { removed, added };
      return { removed: copy(removed), added: copy(added) };
    }
    if (name === "undo_mark_job_cut") {
      if (!lastMark) throw "There is no job marked as cut to undo.";
      take(lastMark.added.map((offcut) => offcut.code));
      inventory.push(...lastMark.removed);
      const undone = lastMark;
      lastMark = null;
      return { restored: copy(undone.removed), removed: copy(undone.added) };
    }
    return null;
  };
  // Every answer of the inventory carries its notice: none here.
  return (name, args) => {
    const result = answer(name, args);
    return name === "lay_out_sheets" || result === null ? result : { ...result, notice: null };
  };
}
