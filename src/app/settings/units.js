// "Units" on the General tab: switching the job between inches and millimetres converts what
// it holds, as one undo step, and the notice says what was converted.
import { switchUnits } from "../../engine/job/unit-switch.js";
import { runDocumentEdit } from "../grid/grid.js";
import { toast } from "../notices.js";
import { jobDocument } from "../store.js";

// The units reach the job header (its sheet) and the rows as well as the settings.
const unitTopics = ["settings", "job", "rows"];

export function chooseUnits(units) {
  const doc = jobDocument();
  let notice = "";
  runDocumentEdit((edit) => {
    const switched = switchUnits(doc, units, edit);
    if (switched) notice = switched.notice;
    return switched;
  }, unitTopics);
  if (notice !== "") toast(notice);
}
