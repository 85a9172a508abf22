// A large cut list for the page's benchmarks: varied materials, types, sizes and edge marks.
const materials = ["White Melamine", "Maple Plywood", "Rift White Oak", "MDF"];

// `count` rows; `offset` shifts the part names so two lists differ.
export function generatedCutList(count, offset = 0) {
  return Array.from({ length: count }, (_, i) => ({
    part: `Part ${i + offset}`,
    material: materials[i % materials.length],
    type: i % 3 === 0 ? "Door" : "Shelf",
    qty: String(1 + (i % 4)),
    width: String(10 + (i % 17) * 1.25),
    length: String(20 + (i % 23) * 2.5),
    front: "X",
    back: i % 2 ? "X" : "",
    left: "",
    right: i % 5 ? "" : "X",
    notes: i % 7 ? "" : "Grain vertical",
  }));
}
