// The job screen's fields and the material lists shared with the setup dialog.
import { app } from "./context.js";
import { todayDate } from "../engine/job/clock.js";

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

function materialNames() {
  return (app.state.settings.materials ?? []).map((material) => String(material.name));
}

// Fills a material list and chooses `chosen`. A chosen material that is not in the list (an
// opened job file's, or one renamed away) is offered as an extra first entry, so that
// "Start Building" does not silently swap the job's material for the first one listed.
export function chooseMaterial(select, chosen) {
  const names = materialNames();
  const entries = chosen && !names.includes(chosen) ? [chosen, ...names] : names;
  select.replaceChildren(
    ...entries.map((name) => {
      const option = document.createElement("option");
      option.value = name;
      option.textContent = name;
      return option;
    }),
  );
  if (entries.includes(chosen)) select.value = chosen;
}

// Refills the material lists of the job screen and the setup dialog with the names of the
// materials, keeping a choice that is still listed.
export function renderMaterialOptions() {
  const { job, settings } = app.state;
  const jobList = document.getElementById("job-material");
  chooseMaterial(jobList, job.material || settings.defaultMaterial);
  const setupList = document.getElementById("setup-material");
  const setupChoice = materialNames().includes(setupList.value)
    ? setupList.value
    : settings.defaultMaterial;
  chooseMaterial(setupList, setupChoice);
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
