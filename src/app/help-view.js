// The help screen: one plain-text answer per topic.
const answers = {
  excel:
    "Copy rows from Excel, click the first Kerfwise cell, and press Ctrl+V. You can also drag-select a range, drag the blue corner to fill multiple cells down, use Tab continuously across every column (wrapping to the next row), and Enter to drop one row and return to the column where you manually started, Shift+Arrow, Copy, Fill Down, Clear, and right-click selected cells.",
  door: "When Type is Door, Kerfwise can check Front, Back, Left, and Right. When Type is Shelf, Kerfwise can check Front only. Both behaviors can be changed in Settings.",
  vcarve:
    "Build CNC Files, download the material DXF, then import that DXF into VCarve. Rectangle jobs use the Production screen; pre-drawn geometry jobs use Part Library, where the combined DXF can then be nested in VCarve.",
  parts:
    "Part Library stores a copy of each pre-drawn DXF under a part number. Enter Job Qty directly beside each stored part, then Build & Save combined DXFs by material for nesting in your CAM software. CSV quantity import is optional.",
  settings:
    "Settings has working tabs for General, Appearance, Materials, DXF Output, Labels, and Assistant messages. Theme colors update the app immediately.",
};

export function helpAnswer(topic) {
  const text = Object.prototype.hasOwnProperty.call(answers, topic)
    ? answers[topic]
    : answers.excel;
  document.getElementById("help-answer").textContent = text;
}

export function initHelp() {
  for (const element of document.querySelectorAll("[data-topic]")) {
    element.addEventListener("click", () => helpAnswer(element.dataset.topic));
  }
}
