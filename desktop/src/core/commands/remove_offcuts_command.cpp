#include "core/commands/commands.h"
#include "core/commands/offcut_json.h"

namespace kerfwise {

CommandAnswer remove_offcuts_command(CommandArgs& args, Platform& platform) {
  const std::vector<std::string> codes = args.strings("codes");
  std::string fault;
  const std::optional<LengthUnit> unit = read_units(args, false, fault);
  args.refuse_unknown_keys();
  if (args.refusal()) return answer_refusal(*args.refusal());
  if (!unit) return answer_failure(fault);

  Expected<Inventory> inventory = Inventory::open(platform);
  if (!inventory) return answer_failure(inventory.error());
  const Expected<std::vector<Offcut>> removed = inventory->remove(codes);
  if (!removed) return answer_failure(removed.error());
  nlohmann::ordered_json result;
  result["removed"] = offcuts_json(*removed, *unit);
  return inventory_answer(std::move(result), *inventory);
}

}  // namespace kerfwise
