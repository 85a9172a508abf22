#include "core/commands/command_args.h"

#include <cmath>
#include <memory>
#include <utility>

namespace kerfwise {

namespace {

using nlohmann::json;

constexpr double kLargestWhole = 4294967295.0;

// Describes a JSON value's kind for refusal texts: "null", "a string", "a number", ...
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

}  // namespace

ArgReader::ArgReader(std::string_view command, const json& object,
                     std::optional<std::string>& first_refusal, std::string array_key,
                     std::size_t index)
    : command_(command),
      object_(&object),
      first_refusal_(&first_refusal),
      array_key_(std::move(array_key)),
      index_(index) {}

void ArgReader::refuse(std::string_view key, std::string_view reason) {
  if (*first_refusal_) return;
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
  *first_refusal_ = std::move(text);
}

const json* ArgReader::member(std::string_view key) {
  if (*first_refusal_) return nullptr;
  const auto found = object_->find(key);
  if (found == object_->end()) {
    refuse(key, "missing required key");
    return nullptr;
  }
  return &*found;
}

std::string ArgReader::string(std::string_view key) {
  const json* value = member(key);
  if (!value) return {};
  if (!value->is_string()) {
    refuse(key, "expected a string, found " + std::string(json_kind(*value)));
    return {};
  }
  return value->get<std::string>();
}

double ArgReader::number(std::string_view key) {
  const json* value = member(key);
  if (!value) return 0;
  if (!value->is_number()) {
    refuse(key, "expected a number, found " + std::string(json_kind(*value)));
    return 0;
  }
  return value->get<double>();
}

std::optional<std::string> ArgReader::string_or_null(std::string_view key) {
  if (*first_refusal_) return std::nullopt;
  const auto found = object_->find(key);
  if (found == object_->end() || found->is_null()) return std::nullopt;
  if (!found->is_string()) {
    refuse(key, "expected a string or null, found " + std::string(json_kind(*found)));
    return std::nullopt;
  }
  return found->get<std::string>();
}

bool ArgReader::boolean_or(std::string_view key, bool fallback) {
  if (*first_refusal_) return fallback;
  const auto found = object_->find(key);
  if (found == object_->end() || found->is_null()) return fallback;
  if (!found->is_boolean()) {
    refuse(key, "expected true or false, found " + std::string(json_kind(*found)));
    return fallback;
  }
  return found->get<bool>();
}

std::uint32_t ArgReader::whole_number(std::string_view key) {
  const json* value = member(key);
  if (!value) return 0;
  const json& v = *value;
  const std::string expected = "expected a whole number from 0 to 4294967295, found ";
  if (v.is_number_unsigned()) {
    const auto n = v.get<std::uint64_t>();
    if (n <= 4294967295ull) return static_cast<std::uint32_t>(n);
    refuse(key, expected + v.dump());
    return 0;
  }
  if (v.is_number_integer()) {
    const auto n = v.get<std::int64_t>();
    if (n >= 0 && n <= 4294967295ll) return static_cast<std::uint32_t>(n);
    refuse(key, expected + v.dump());
    return 0;
  }
  if (v.is_number_float()) {
    const double d = v.get<double>();
    if (std::isfinite(d) && d == std::floor(d) && d >= 0.0 && d <= kLargestWhole) {
      return static_cast<std::uint32_t>(d);
    }
    refuse(key, expected + v.dump());
    return 0;
  }
  refuse(key, expected + std::string(json_kind(v)));
  return 0;
}

std::optional<std::uint32_t> ArgReader::whole_number_or_null(std::string_view key) {
  if (*first_refusal_) return std::nullopt;
  const auto found = object_->find(key);
  if (found == object_->end() || found->is_null()) return std::nullopt;
  const std::uint32_t value = whole_number(key);
  if (*first_refusal_) return std::nullopt;
  return value;
}

std::vector<ArgReader> ArgReader::objects(std::string_view key) {
  const json* value = member(key);
  if (!value) return {};
  const json& array = *value;
  if (!array.is_array()) {
    refuse(key, "expected an array of objects, found " + std::string(json_kind(array)));
    return {};
  }
  std::vector<ArgReader> items;
  items.reserve(array.size());
  for (std::size_t i = 0; i < array.size(); ++i) {
    if (!array[i].is_object()) {
      refuse(key, "expected an array of objects, item " + std::to_string(i) + " is " +
                      std::string(json_kind(array[i])));
      return {};
    }
    items.push_back(ArgReader(command_, array[i], *first_refusal_, std::string(key), i));
  }
  return items;
}

CommandArgs::CommandArgs(std::string_view command, json object)
    : state_(std::make_unique<State>(State{std::move(object), std::nullopt})),
      reader_(command, state_->object, state_->first_refusal) {}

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
