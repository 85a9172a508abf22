// The status boxes of the production and home screens: what they say about the cut list.

const STATUS_TEXTS = Object.freeze({
  production: {
    ready: ["Ready.", "The cut list has valid parts."],
    waiting: ["Needs parts.", "Enter or paste a cut list."],
  },
  home: {
    ready: ["Production is taking shape.", "Build CNC files when ready."],
    waiting: ["Ready when you are.", "Start a job or paste a cut list."],
  },
});

function statusBox(place, ready) {
  const [title, detail] = STATUS_TEXTS[place][ready ? "ready" : "waiting"];
  return { style: ready ? "ready" : "waiting", title, detail };
}

// The production status counts the rows not read as typed instead of calling them ready.
export function productionStatus(ready, misreadRows) {
  if (misreadRows === 0) return statusBox("production", ready);
  const rows = misreadRows === 1 ? "1 row is" : `${misreadRows} rows are`;
  return {
    style: "waiting",
    title: `${rows} not read as typed.`,
    detail: "Point at a marked cell to see how it is read.",
  };
}

export function homeStatus(ready) {
  return statusBox("home", ready);
}

// The package screen's line on the form of its DXFs, for a job in `unitsName` (inches or
// millimetres): a plain file in inches is the one a CAM program may misread.
// `sheetOutline`: for files of sheets, whether they draw the sheet's outline; null otherwise.
export function dxfFormNote(form, unitsName = "inches", sheetOutline = null) {
  if (form === "cam") {
    return (
      `DXF for CAM: ${unitsName} declared, named layers, every part one closed outline.` +
      camSheetOutlineNote(sheetOutline)
    );
  }
  if (form !== "plain") return "";
  if (unitsName !== "inches") {
    return (
      "Plain DXF: the files declare no units, so each CAM program reads them in its own. " +
      `Settings > DXF Output > DXF for CAM declares ${unitsName}.`
    );
  }
  return (
    "Plain DXF: the files declare no units, so CAM programs may read them as millimetres. " +
    "Settings > DXF Output > DXF for CAM declares inches."
  );
}

// CAM programs cut every layer, whatever its state, so the outline is left out unless asked for.
function camSheetOutlineNote(sheetOutline) {
  if (sheetOutline === null) return "";
  if (!sheetOutline) return " No sheet outline, so no CAM program cuts the sheet's edge.";
  return " The sheet outline is on the layer SHEET: CAM programs cut it unless that layer is left out.";
}

// Pieces whose label was left out because even the part name does not fit them.
export function tooSmallForLabelNote(count) {
  if (count === 0) return "";
  return count === 1 ? "1 piece too small for a label" : `${count} pieces too small for a label`;
}
