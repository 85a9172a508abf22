#include "core/command_args.h"

#include <cmath>
#include <memory>

namespace kerfwise {

namespace {

using nlohmann::json;

constexpr double kLargestWhole = 4294967295.0;

}  // namespace

std::string_view json_kind(const json& value) {
  switch (value.type()) {
    case json::value_t::null:
      return "null";
    case json::value_t::boolean:
      return "a boolean";
    case json::value_t::string:
      return "a string";
    case json::value_t::number_integer:
    case json::value_t::number_unsigned:
    case json::value_t::number_float:
      return "a number";
    case json::value_t::array:
      return "an array";
    case json::value_t::object:
      return "an object";
    default:
      return "an unknown value";
  }
}

ArgReader::ArgReader(std::string_view command, const json& object)
    : command_(command), object_(&object) {}

ArgReader::ArgReader(std::string_view command, const json& object, std::string array_key,
                     std::size_t index)
    : command_(command), object_(&object), array_key_(std::move(array_key)), index_(index) {}

Failure ArgReader::refuse(std::string_view key, std::string_view reason) const {
  std::string text = "invalid args `";
  if (array_key_.empty()) {
    text += key;
    text += "` for command `" + command_ + "`: ";
  } else {
    text += array_key_ + "` for command `" + command_ + "`: item " + std::to_string(index_) +
            ", member `";
    text += key;
    text += "`: ";
  }
  text += reason;
  return fail(std::move(text));
}

Expected<const json*> ArgReader::member(std::string_view key) const {
  const auto found = object_->find(key);
  if (found == object_->end()) return refuse(key, "missing required key");
  return &*found;
}

Expected<std::string> ArgReader::string(std::string_view key) const {
  auto value = member(key);
  if (!value) return Failure{value.error()};
  if (!(*value)->is_string()) {
    return refuse(key, "expected a string, found " + std::string(json_kind(**value)));
  }
  return (*value)->get<std::string>();
}

Expected<double> ArgReader::number(std::string_view key) const {
  auto value = member(key);
  if (!value) return Failure{value.error()};
  if (!(*value)->is_number()) {
    return refuse(key, "expected a number, found " + std::string(json_kind(**value)));
  }
  return (*value)->get<double>();
}

Expected<std::optional<std::string>> ArgReader::string_or_null(std::string_view key) const {
  const auto found = object_->find(key);
  if (found == object_->end() || found->is_null()) return std::optional<std::string>();
  if (!found->is_string()) {
    return refuse(key, "expected a string or null, found " + std::string(json_kind(*found)));
  }
  return std::optional<std::string>(found->get<std::string>());
}

Expected<std::uint32_t> ArgReader::whole_number(std::string_view key) const {
  auto value = member(key);
  if (!value) return Failure{value.error()};
  const json& v = **value;
  const std::string expected = "expected a whole number from 0 to 4294967295, found ";
  if (v.is_number_unsigned()) {
    const auto n = v.get<std::uint64_t>();
    if (n <= 4294967295ull) return static_cast<std::uint32_t>(n);
    return refuse(key, expected + v.dump());
  }
  if (v.is_number_integer()) {
    const auto n = v.get<std::int64_t>();
    if (n >= 0 && n <= 4294967295ll) return static_cast<std::uint32_t>(n);
    return refuse(key, expected + v.dump());
  }
  if (v.is_number_float()) {
    const double d = v.get<double>();
    if (std::isfinite(d) && d == std::floor(d) && d >= 0.0 && d <= kLargestWhole) {
      return static_cast<std::uint32_t>(d);
    }
    return refuse(key, expected + v.dump());
  }
  return refuse(key, expected + std::string(json_kind(v)));
}

Expected<std::vector<ArgReader>> ArgReader::objects(std::string_view key) const {
  auto value = member(key);
  if (!value) return Failure{value.error()};
  const json& array = **value;
  if (!array.is_array()) {
    return refuse(key, "expected an array of objects, found " + std::string(json_kind(array)));
  }
  std::vector<ArgReader> items;
  items.reserve(array.size());
  for (std::size_t i = 0; i < array.size(); ++i) {
    if (!array[i].is_object()) {
      return refuse(key, "expected an array of objects, item " + std::to_string(i) + " is " +
                             std::string(json_kind(array[i])));
    }
    items.push_back(ArgReader(command_, array[i], std::string(key), i));
  }
  return items;
}

CommandArgs::CommandArgs(std::string_view command, json object)
    : object_(std::make_unique<json>(std::move(object))), reader_(command, *object_) {}

CommandArgs::CommandArgs(CommandArgs&& other) noexcept
    : object_(std::move(other.object_)), reader_(other.reader_) {}

Expected<CommandArgs> CommandArgs::parse(std::string_view command, std::string_view args_json) {
  json parsed = json::parse(args_json, nullptr, /*allow_exceptions=*/false);
  const std::string where = "invalid args for command `" + std::string(command) + "`: ";
  if (parsed.is_discarded()) return fail(where + "the arguments are not valid JSON");
  if (!parsed.is_object()) {
    return fail(where + "the arguments must be a JSON object, found " +
                std::string(json_kind(parsed)));
  }
  return CommandArgs(command, std::move(parsed));
}

}  // namespace kerfwise
