#include "core/commands/commands.h"
#include "core/commands/offcut_json.h"

namespace kerfwise {

CommandAnswer mark_job_cut_command(CommandArgs& args, Platform& platform) {
  const std::string job = args.string("job");
  std::string fault;
  const std::optional<LengthUnit> unit = read_units(args, true, fault);
  const std::vector<std::string> used = args.strings("used");
  std::vector<NewOffcut> leftovers;
  for (ArgReader& item : args.objects("leftovers")) {
    leftovers.push_back(
        read_new_offcut(item, unit.value_or(LengthUnit::millimetres), false, fault));
  }
  args.refuse_unknown_keys();
  if (args.refusal()) return answer_refusal(*args.refusal());
  if (!fault.empty()) return answer_failure(fault);

  Expected<Inventory> inventory = Inventory::open(platform);
  if (!inventory) return answer_failure(inventory.error());
  const Expected<MarkedCut> marked = inventory->mark_job_cut(job, used, leftovers);
  if (!marked) return answer_failure(marked.error());
  nlohmann::ordered_json result;
  result["removed"] = offcuts_json(marked->removed, *unit);
  result["added"] = offcuts_json(marked->added, *unit);
  return inventory_answer(std::move(result), *inventory);
}

}  // namespace kerfwise
