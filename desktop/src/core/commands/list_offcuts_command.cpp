#include "core/commands/commands.h"
#include "core/commands/offcut_json.h"

namespace kerfwise {

CommandAnswer list_offcuts_command(CommandArgs& args, Platform& platform) {
  const std::optional<std::string> material = args.string_or_null("material");
  std::string fault;
  const std::optional<LengthUnit> unit = read_units(args, true, fault);
  args.refuse_unknown_keys();
  if (args.refusal()) return answer_refusal(*args.refusal());
  if (!unit) return answer_failure(fault);

  Expected<Inventory> inventory = Inventory::open(platform);
  if (!inventory) return answer_failure(inventory.error());
  const Expected<std::vector<Offcut>> offcuts = inventory->list(material);
  if (!offcuts) return answer_failure(offcuts.error());
  nlohmann::ordered_json result;
  result["offcuts"] = offcuts_json(*offcuts, *unit);
  return inventory_answer(std::move(result), *inventory);
}

}  // namespace kerfwise
