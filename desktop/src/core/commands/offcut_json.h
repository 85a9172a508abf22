// The offcut inventory's records as the bridge gives and takes them, shared by its commands.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "core/commands/command_answer.h"
#include "core/commands/command_args.h"
#include "core/stock/inventory.h"

namespace kerfwise {

// The `units` argument; left out it is millimetres when `required` is false. Nullopt (with the
// failure text in `fault`) for anything but "in" or "mm".
std::optional<LengthUnit> read_units(CommandArgs& args, bool required, std::string& fault);

// One offcut to enter, from an item of `offcuts` or `leftovers`, sizes in `unit`. Keys it does
// not take are refused. A grain other than the three is a failure text in `fault`.
NewOffcut read_new_offcut(ArgReader& item, LengthUnit unit, bool restoring, std::string& fault);

nlohmann::ordered_json offcuts_json(const std::vector<Offcut>& offcuts, LengthUnit unit);
nlohmann::ordered_json offcut_json(const Offcut& offcut, LengthUnit unit);

// The answer object with `notice` last: null, or what the user must be told.
CommandAnswer inventory_answer(nlohmann::ordered_json result, const Inventory& inventory);

}  // namespace kerfwise
