#include "core/commands/offcut_json.h"

namespace kerfwise {

std::optional<LengthUnit> read_units(CommandArgs& args, bool required, std::string& fault) {
  const std::optional<std::string> text =
      required ? std::optional<std::string>(args.string("units")) : args.string_or_null("units");
  if (!text) return LengthUnit::millimetres;
  const auto unit = length_unit_from_text(*text);
  if (!unit && !args.refusal()) fault = "unknown units `" + *text + "`: use \"in\" or \"mm\"";
  return unit;
}

NewOffcut read_new_offcut(ArgReader& item, LengthUnit unit, bool restoring, std::string& fault) {
  NewOffcut offcut;
  offcut.unit = unit;
  offcut.material = item.string("material");
  offcut.width = item.number("width");
  offcut.length = item.number("length");
  const std::optional<std::string> grain = item.string_or_null("grain");
  if (grain) {
    const auto known = grain_from_text(*grain);
    if (known) {
      offcut.grain = *known;
    } else if (fault.empty()) {
      fault = "unknown grain `" + *grain + "`: use \"length\", \"width\" or \"none\"";
    }
  }
  offcut.thickness = item.number_or_null("thickness");
  const auto sheet = item.whole_number_or_null("sheet");
  if (sheet) offcut.sheet = *sheet;
  if (restoring) {
    offcut.job = item.string_or_null("job").value_or("");
    offcut.note = item.string_or_null("note").value_or("");
    offcut.code = item.string_or_null("code");
    offcut.added = item.string_or_null("added");
  }
  item.refuse_unknown_keys();
  return offcut;
}

nlohmann::ordered_json offcut_json(const Offcut& stored, LengthUnit unit) {
  const Offcut offcut = in_unit(stored, unit);
  nlohmann::ordered_json record;
  record["code"] = offcut.code;
  record["material"] = offcut.material;
  record["width"] = offcut.width;
  record["length"] = offcut.length;
  record["thickness"] = offcut.thickness ? nlohmann::ordered_json(*offcut.thickness) : nullptr;
  record["grain"] = grain_text(offcut.grain);
  record["job"] = offcut.job;
  record["sheet"] = offcut.sheet ? nlohmann::ordered_json(*offcut.sheet) : nullptr;
  record["added"] = offcut.added;
  record["note"] = offcut.note;
  return record;
}

nlohmann::ordered_json offcuts_json(const std::vector<Offcut>& offcuts, LengthUnit unit) {
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const Offcut& offcut : offcuts) list.push_back(offcut_json(offcut, unit));
  return list;
}

CommandAnswer inventory_answer(nlohmann::ordered_json result, const Inventory& inventory) {
  result["notice"] = inventory.notice() ? nlohmann::ordered_json(*inventory.notice()) : nullptr;
  return answer_result(std::move(result));
}

}  // namespace kerfwise
