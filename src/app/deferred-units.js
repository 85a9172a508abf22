// What the start leaves to the screen loader: every screen but home, the setup dialog and the
// job operations, with how each starts, and the actions other screens hand out before these
// are loaded.
import { unitAction } from "./screen-loader.js";

export const newJob = unitAction("jobActions", "newJob");
export const loadSampleJob = unitAction("jobActions", "loadSampleJob");
export const importJobClick = unitAction("jobActions", "importJobClick");
export const openRecentJob = unitAction("jobActions", "openRecentJob");
export const saveJobFile = unitAction("jobActions", "saveJobFile");
export const startBuilding = unitAction("jobActions", "startBuilding");
export const generatePackage = unitAction("package", "generatePackage");
export const undo = unitAction("production", "undo");
export const redo = unitAction("production", "redo");
export const addDxfParts = unitAction("parts", "addDxfParts");
export const loadProductionListFile = unitAction("parts", "loadProductionListFile");
export const saveSettings = unitAction("settings", "saveSettings");
export const importCutListFile = unitAction("cutListFiles", "importCutListFile");
export const openExport = unitAction("cutListFiles", "openExport");
export const printOffcutLabels = unitAction("offcuts", "printOffcutLabels");

// Screens by the id the shell shows them under.
export const deferredUnits = {
  jobActions: { module: "./job-actions.js" },
  production: { module: "./grid/grid.js", start: (grid) => grid.initGrid({ generatePackage }) },
  job: {
    module: "./job-view.js",
    start: (view) => view.initJobScreen({ startBuilding, newJob }),
  },
  // A piece picked in a preview is shown in the grid at once.
  package: {
    module: "./package-view.js",
    needs: ["production"],
    start: (view) => view.initPackage({ saveJobFile }),
  },
  cutListFiles: {
    module: "./cut-list-files.js",
    needs: ["production"],
    start: (files) => files.initCutListFiles(),
  },
  parts: { module: "./parts/view.js", start: (view) => view.initPartLibrary() },
  offcuts: { module: "./offcuts/view.js", start: (view) => view.initOffcuts() },
  settings: { module: "./settings/view.js", start: (view) => view.initSettings() },
  help: { module: "./help-view.js", start: (view) => view.initHelp() },
  // The job screen keeps the dialog's material list.
  setup: {
    module: "./setup-dialog.js",
    needs: ["job"],
    start: (dialog) => {
      dialog.initSetup();
      dialog.renderSetupOptions();
    },
  },
};
