// Shared test fixtures: a fixed clock, a Map-backed store and a cut-list row.

export function fixedClock(isoLocal = "2026-03-07T10:30:00", shortDate = "3/7/2026") {
  return { now: () => new Date(isoLocal), shortDate: () => shortDate };
}

export function memoryStorage(initial = {}) {
  const map = new Map(Object.entries(initial));
  return {
    map,
    getItem: (key) => (map.has(key) ? map.get(key) : null),
    setItem: (key, value) => map.set(key, String(value)),
  };
}

// One entered cut-list row: a 10 x 20 piece of MDF, with any cells replaced.
export function cutListRow(cells = {}) {
  return {
    part: "P",
    material: "MDF",
    type: "",
    qty: "1",
    width: "10",
    length: "20",
    front: "",
    back: "",
    left: "",
    right: "",
    notes: "",
    ...cells,
  };
}
