// What the customer's quote says: the company, the job, the materials and the total; the
// figures behind the total only when the shop asks for them. Pure: the print view draws it.
import { costReportLines, quoteShowsDetails } from "./costs.js";
import { moneyText } from "./money.js";
import { packageCustomer, packageJobName } from "./names.js";
import { materialLabelText } from "./stock/stock-report.js";
import { textOf } from "./values.js";

// { company, customer, job, date, materials: [text], total, details: [text] } from a job and
// its costs (jobCosts).
export function quoteOf(state, costs) {
  const settings = state.settings ?? {};
  const details = quoteShowsDetails(settings)
    ? costReportLines(costs)
        .slice(2)
        .filter((line) => !line.startsWith("Job Total"))
    : [];
  return {
    company: textOf(settings.companyName).trim(),
    customer: packageCustomer(state),
    job: packageJobName(state),
    date: textOf(state.job?.date),
    materials: costs.materials.map((entry) => materialLabelText(state, entry.material)),
    total: moneyText(costs.total, costs.symbol),
    details,
  };
}
