#include "core/commands/commands.h"
#include "core/commands/offcut_json.h"

namespace kerfwise {

CommandAnswer add_offcuts_command(CommandArgs& args, Platform& platform) {
  std::string fault;
  const std::optional<LengthUnit> unit = read_units(args, true, fault);
  std::vector<NewOffcut> offcuts;
  for (ArgReader& item : args.objects("offcuts")) {
    offcuts.push_back(read_new_offcut(item, unit.value_or(LengthUnit::millimetres), true, fault));
  }
  args.refuse_unknown_keys();
  if (args.refusal()) return answer_refusal(*args.refusal());
  if (!fault.empty()) return answer_failure(fault);

  Expected<Inventory> inventory = Inventory::open(platform);
  if (!inventory) return answer_failure(inventory.error());
  const Expected<std::vector<Offcut>> added = inventory->add(offcuts);
  if (!added) return answer_failure(added.error());
  nlohmann::ordered_json result;
  result["offcuts"] = offcuts_json(*added, *unit);
  return inventory_answer(std::move(result), *inventory);
}

}  // namespace kerfwise
