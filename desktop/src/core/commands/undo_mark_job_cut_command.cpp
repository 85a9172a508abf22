#include "core/commands/commands.h"
#include "core/commands/offcut_json.h"

namespace kerfwise {

CommandAnswer undo_mark_job_cut_command(CommandArgs& args, Platform& platform) {
  std::string fault;
  const std::optional<LengthUnit> unit = read_units(args, false, fault);
  args.refuse_unknown_keys();
  if (args.refusal()) return answer_refusal(*args.refusal());
  if (!unit) return answer_failure(fault);

  Expected<Inventory> inventory = Inventory::open(platform);
  if (!inventory) return answer_failure(inventory.error());
  const Expected<UndoneCut> undone = inventory->undo_mark_job_cut();
  if (!undone) return answer_failure(undone.error());
  nlohmann::ordered_json result;
  result["job"] = undone->job;
  result["restored"] = offcuts_json(undone->restored, *unit);
  result["removed"] = offcuts_json(undone->removed, *unit);
  return inventory_answer(std::move(result), *inventory);
}

}  // namespace kerfwise
