// Undo and redo of changes to the rows. An entry is one user action: its edit steps and the
// selection before and after it. Typing into one cell is a single entry however many
// keystrokes it takes, until the user moves on or does anything else. An entry may instead be
// a whole job replaced by another (`job`, kept by job-swap.js), which the caller swaps back.
// An entry may also carry a change of the document outside the rows made in the same action
// (`document`: { put(doc, state), before, after }, such as a deleted material): undo and redo
// answer the state the caller puts back with the rows.
import { redoSteps, undoSteps } from "./edits.js";

export const historyLimit = 200;

// What undo (`before`) or redo (`after`) puts back outside the rows, or null.
function documentState(entry, which) {
  const change = entry.document;
  return change ? { put: change.put, state: change[which] } : null;
}

export function createHistory(limit = historyLimit) {
  let undoStack = [];
  let redoStack = [];
  // The entry still growing while the user types into one cell, and that cell.
  let typing = null;

  function push(entry) {
    undoStack.push(entry);
    if (undoStack.length > limit) undoStack.shift();
    redoStack = [];
  }

  return {
    record(steps, selectionBefore, selectionAfter, document = null) {
      typing = null;
      if (steps.length === 0 && !document) return;
      push({ steps, selectionBefore, selectionAfter, document });
    },
    // Another job took the document's place; `job` is what it replaced.
    recordJob(job) {
      typing = null;
      push({ job });
    },
    // One keystroke's change of a cell: joins the entry of the cell being typed in.
    recordTyping(row, key, before, after, selection) {
      const top = undoStack[undoStack.length - 1];
      if (typing && typing.entry === top && typing.row === row && typing.key === key) {
        top.steps[0].after = after;
        redoStack = [];
        return;
      }
      const entry = {
        steps: [{ op: "set", row, key, before, after }],
        selectionBefore: selection,
        selectionAfter: selection,
      };
      push(entry);
      typing = { entry, row, key };
    },
    // The next keystroke starts a new entry.
    seal() {
      typing = null;
    },
    undo(rows) {
      typing = null;
      const entry = undoStack.pop();
      if (!entry) return null;
      redoStack.push(entry);
      if (entry.job) return { job: entry.job };
      undoSteps(rows, entry.steps);
      return {
        steps: entry.steps,
        selection: entry.selectionBefore,
        document: documentState(entry, "before"),
      };
    },
    redo(rows) {
      typing = null;
      const entry = redoStack.pop();
      if (!entry) return null;
      undoStack.push(entry);
      if (entry.job) return { job: entry.job };
      redoSteps(rows, entry.steps);
      return {
        steps: entry.steps,
        selection: entry.selectionAfter,
        document: documentState(entry, "after"),
      };
    },
    clear() {
      undoStack = [];
      redoStack = [];
      typing = null;
    },
    get canUndo() {
      return undoStack.length > 0;
    },
    get canRedo() {
      return redoStack.length > 0;
    },
  };
}
