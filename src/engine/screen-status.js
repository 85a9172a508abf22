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
