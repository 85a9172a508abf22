// The entries of a material list: the shop's materials in order. A chosen material that is not
// among them (an opened job file's, a pasted one, or one renamed away) is offered as an extra
// first entry, so that a list never silently shows, or saves, another material than the one
// chosen.
import { textOf } from "./values.js";

export function materialNames(settings) {
  const materials = Array.isArray(settings?.materials) ? settings.materials : [];
  return materials.map((material) => textOf(material?.name));
}

// `offerEmpty`: an empty choice is offered as an empty entry too (a cut-list cell that holds no
// material shows none), instead of falling back to the first material.
export function materialChoices(settings, chosen, { offerEmpty = false } = {}) {
  const names = materialNames(settings);
  const text = textOf(chosen);
  const extra = (text !== "" || offerEmpty) && !names.includes(text);
  return extra ? [text, ...names] : names;
}
