#include "core/commands/commands.h"
#include "core/commands/offcut_json.h"

namespace kerfwise {

CommandAnswer edit_offcut_command(CommandArgs& args, Platform& platform) {
  const std::string code = args.string("code");
  std::string fault;
  const std::optional<LengthUnit> unit = read_units(args, true, fault);
  OffcutEdit edit;
  edit.unit = unit.value_or(LengthUnit::millimetres);
  edit.width = args.number_or_null("width");
  edit.length = args.number_or_null("length");
  if (const auto grain = args.string_or_null("grain")) {
    edit.grain = grain_from_text(*grain);
    if (!edit.grain && fault.empty()) {
      fault = "unknown grain `" + *grain + "`: use \"length\", \"width\" or \"none\"";
    }
  }
  edit.note = args.string_or_null("note");
  args.refuse_unknown_keys();
  if (args.refusal()) return answer_refusal(*args.refusal());
  if (!fault.empty()) return answer_failure(fault);

  Expected<Inventory> inventory = Inventory::open(platform);
  if (!inventory) return answer_failure(inventory.error());
  const Expected<EditedOffcut> edited = inventory->edit(code, edit);
  if (!edited) return answer_failure(edited.error());
  nlohmann::ordered_json result;
  result["offcut"] = offcut_json(edited->after, *unit);
  result["before"] = offcut_json(edited->before, *unit);
  return inventory_answer(std::move(result), *inventory);
}

}  // namespace kerfwise
