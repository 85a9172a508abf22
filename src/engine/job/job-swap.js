// A job replaced by another (a new job, the sample job, an opened file) kept for undo: the
// document members the replacement put in place, as JSON text, so that nothing done to the
// document afterwards reaches the kept copy. Undo and redo each swap the kept members with the
// ones in the document, so whatever was done in between comes back with a redo.
import { setMember } from "./document-shape.js";
import { computerMembers } from "./local-settings.js";

function membersText(doc, members) {
  const picked = {};
  for (const key of members) {
    if (Object.prototype.hasOwnProperty.call(doc, key)) setMember(picked, key, doc[key]);
  }
  return JSON.stringify(picked);
}

// What the replacement of `members` of `doc` takes away.
export function keepJobMembers(doc, members) {
  const list = [...members];
  return { members: list, text: membersText(doc, list) };
}

// Puts the kept members into `doc` and keeps the ones they replace in their stead.
export function swapJobMembers(doc, kept) {
  const current = membersText(doc, kept.members);
  const restored = JSON.parse(kept.text);
  for (const key of kept.members) {
    if (Object.prototype.hasOwnProperty.call(restored, key)) setMember(doc, key, restored[key]);
    else delete doc[key];
  }
  kept.text = current;
}

// An opened job file replaces every member of the document but this computer's own (the screen
// shown, the recent jobs and the Part Library); its settings record is replaced whole, this
// computer's settings copied into it.
export function membersReplacedByFile(current, opened) {
  const members = new Set([...Object.keys(current), ...Object.keys(opened)]);
  for (const member of computerMembers) members.delete(member);
  return members;
}
