// Shared test fixtures: a fixed clock and a Map-backed store.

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
