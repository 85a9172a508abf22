// Deleting a material from the shop's list: its rows, the default material and the job's
// material move to the default, and the whole change is one undo step with the rows' steps.
import { rowHasRealData } from "../row-record.js";
import { textOf } from "../values.js";

function materialsOf(doc) {
  return Array.isArray(doc.settings?.materials) ? doc.settings.materials : [];
}

// Rows with real data that use the material `name`: what the confirmation counts.
export function rowsUsingMaterial(rows, name) {
  let count = 0;
  for (const row of Array.isArray(rows) ? rows : []) {
    if (row && row.material === name && rowHasRealData(row)) count += 1;
  }
  return count;
}

// The material the rows of the material at `index` would take: the default, or the first
// other material when the deleted one is the default.
export function materialAfterRemoval(doc, index) {
  const materials = materialsOf(doc);
  const name = materials[index]?.name;
  const fallback = textOf(doc.settings?.defaultMaterial);
  if (fallback !== name) return fallback;
  return textOf(materials.find((_, i) => i !== index)?.name);
}

// The confirmation, naming how many rows move and where to.
export function removalQuestion(doc, index) {
  const name = textOf(materialsOf(doc)[index]?.name);
  const count = rowsUsingMaterial(doc.rows, name);
  const target = materialAfterRemoval(doc, index);
  if (count === 0) return `Delete ${name}? No rows use it.`;
  const rows = count === 1 ? "The 1 row" : `The ${count.toLocaleString()} rows`;
  return `Delete ${name}? ${rows} using it will switch to the default material, ${target}.`;
}

// What a material change outside the rows touches, as a copy.
function materialState(doc) {
  return JSON.parse(
    JSON.stringify({
      materials: materialsOf(doc),
      defaultMaterial: doc.settings.defaultMaterial,
      jobMaterial: doc.job?.material,
    }),
  );
}

// Puts a state kept by `removeMaterial` back into the document.
export function putMaterialState(doc, state) {
  const copy = JSON.parse(JSON.stringify(state));
  doc.settings.materials = copy.materials;
  doc.settings.defaultMaterial = copy.defaultMaterial;
  if (doc.job && copy.jobMaterial !== undefined) doc.job.material = copy.jobMaterial;
}

// Removes the material at `index`; the rows change through `edit` (grid edits, so undo
// replays them). Answers the document change for the undo history ({ put, before, after }),
// or null when there is no such material or it is the last one.
export function removeMaterial(doc, index, edit) {
  const materials = materialsOf(doc);
  if (!materials[index] || materials.length <= 1) return null;
  const name = materials[index].name;
  const target = materialAfterRemoval(doc, index);
  const before = materialState(doc);
  materials.splice(index, 1);
  if (doc.settings.defaultMaterial === name) doc.settings.defaultMaterial = target;
  if (doc.job && doc.job.material === name) doc.job.material = target;
  edit.rows.forEach((row, i) => {
    if (row && row.material === name) edit.set(i, "material", target);
  });
  return { put: putMaterialState, before, after: materialState(doc) };
}
