// The job screen's fields and the material lists shared with the setup dialog.
import { app } from "./context.js";
import { todayDate } from "../engine/job-document.js";

const fieldIds = {
  customer: "job-customer",
  name: "job-name",
  material: "job-material",
  sheet: "job-sheet",
  user: "job-user",
  date: "job-date",
};

function field(key) {
  return document.getElementById(fieldIds[key]);
}

function fillMaterialList(select, chosen) {
  const names = (app.state.settings.materials ?? []).map((material) => String(material.name));
  select.replaceChildren(
    ...names.map((name) => {
      const option = document.createElement("option");
      option.value = name;
      option.textContent = name;
      return option;
    }),
  );
  if (names.includes(chosen)) select.value = chosen;
}

// Refills the material lists of the job screen and the setup dialog, keeping their choices.
export function renderMaterialOptions() {
  for (const id of ["job-material", "setup-material"]) {
    const select = document.getElementById(id);
    fillMaterialList(select, select.value);
  }
}

export function chooseMaterial(select, name) {
  if ([...select.options].some((option) => option.value === name)) select.value = name;
}

export function updateJobInputs() {
  const { job, settings } = app.state;
  field("customer").value = job.customer ?? "";
  field("name").value = job.name ?? "";
  chooseMaterial(field("material"), job.material || settings.defaultMaterial);
  field("sheet").value = job.sheet || settings.defaultSheet || "";
  field("user").value = job.user || settings.defaultUser || "";
  field("date").value = job.date || todayDate();
}

// The six fields as typed, for startBuilding.
export function readJobFields() {
  const values = {};
  for (const key of Object.keys(fieldIds)) values[key] = field(key).value;
  return values;
}
