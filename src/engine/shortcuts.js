// The window's keyboard shortcuts for job files, and the buttons' tooltips that show them.
// Ctrl (or Meta on a Mac keyboard) with the letter; Shift and Alt make another shortcut.

export const jobShortcuts = Object.freeze([
  { letter: "s", label: "Save Job" },
  { letter: "o", label: "Open Job File" },
  { letter: "n", label: "New Job" },
]);

function keysText(letter) {
  return `Ctrl+${letter.toUpperCase()}`;
}

// The label of the action a key press asks for, or null. Held keys repeat; that is no new
// request.
export function shortcutLabel(event) {
  if (!(event.ctrlKey || event.metaKey) || event.altKey || event.shiftKey || event.repeat) {
    return null;
  }
  const letter = String(event.key ?? "").toLowerCase();
  return jobShortcuts.find((entry) => entry.letter === letter)?.label ?? null;
}

// "Save Job (Ctrl+S)" for a button with a shortcut; null for any other label.
export function shortcutTitle(label) {
  const entry = jobShortcuts.find((candidate) => candidate.label === label);
  return entry ? `${label} (${keysText(entry.letter)})` : null;
}
