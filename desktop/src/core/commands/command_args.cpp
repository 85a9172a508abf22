#include "core/commands/command_args.h"

#include <algorithm>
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

// Edits (insertions, deletions, changes, swaps of neighbours) from one key to another, letter
// case aside.
std::size_t key_distance(std::string_view a, std::string_view b) {
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
  for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t change = lower(a[i - 1]) == lower(b[j - 1]) ? 0 : 1;
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + change});
      if (i > 1 && j > 1 && lower(a[i - 1]) == lower(b[j - 2]) &&
          lower(a[i - 2]) == lower(b[j - 1])) {
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
      }
    }
  }
  return d[a.size()][b.size()];
}

// Builds the parsed value as nlohmann's own parser does, counting as it goes, and stops the
// parse at the first limit passed, so that a huge request never stands in memory whole.
class BoundedBuilder {
 public:
  BoundedBuilder(json& root, const ArgLimits& limits) : root_(root), limits_(limits) {}

  bool null() { return add(json(nullptr)) != nullptr; }
  bool boolean(bool value) { return add(json(value)) != nullptr; }
  bool number_integer(json::number_integer_t value) { return add(json(value)) != nullptr; }
  bool number_unsigned(json::number_unsigned_t value) { return add(json(value)) != nullptr; }
  bool number_float(json::number_float_t value, const json::string_t&) {
    return add(json(value)) != nullptr;
  }
  bool string(json::string_t& value) { return add(json(std::move(value))) != nullptr; }
  bool binary(json::binary_t& value) { return add(json::binary(std::move(value))) != nullptr; }
  bool start_object(std::size_t) { return open(json::object()); }
  bool key(json::string_t& key) {
    key_ = std::move(key);
    if (open_.size() == 1) top_key_ = key_;
    return true;
  }
  bool end_object() {
    open_.pop_back();
    return true;
  }
  bool start_array(std::size_t) { return open(json::array()); }
  bool end_array() {
    open_.pop_back();
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const json::exception&) {
    malformed_ = true;
    return false;
  }

  bool malformed() const { return malformed_; }
  // Why the parse was stopped short of the end, if a limit stopped it.
  const std::optional<std::string>& over() const { return over_; }

 private:
  struct Open {
    json* value;
    std::size_t members;
  };

  bool open(json value) {
    json* added = add(std::move(value));
    if (!added) return false;
    open_.push_back({added, 0});
    return true;
  }

  json* add(json value) {
    if (++values_ > limits_.most_values) {
      over_ = "more than " + std::to_string(limits_.most_values) + " values in all";
      return nullptr;
    }
    if (open_.empty()) {
      root_ = std::move(value);
      return &root_;
    }
    Open& parent = open_.back();
    if (++parent.members > limits_.most_members) {
      over_ = "more than " + std::to_string(limits_.most_members) + " items in one " +
              (parent.value->is_array() ? "array" : "object");
      if (!top_key_.empty()) over_ = "`" + top_key_ + "`: " + *over_;
      return nullptr;
    }
    if (parent.value->is_object()) {
      // A key given twice keeps its last value, as nlohmann's own parser does.
      json& slot = (*parent.value)[key_];
      slot = std::move(value);
      return &slot;
    }
    parent.value->push_back(std::move(value));
    return &parent.value->back();
  }

  json& root_;
  const ArgLimits& limits_;
  std::vector<Open> open_;
  std::string key_;
  std::string top_key_;  // the request's member being read
  std::size_t values_ = 0;
  bool malformed_ = false;
  std::optional<std::string> over_;
};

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
  asked_.emplace_back(key);
  const json* value = member(key);
  if (!value) return {};
  if (!value->is_string()) {
    refuse(key, "expected a string, found " + std::string(json_kind(*value)));
    return {};
  }
  return value->get<std::string>();
}

double ArgReader::number(std::string_view key) {
  asked_.emplace_back(key);
  const json* value = member(key);
  if (!value) return 0;
  if (!value->is_number()) {
    refuse(key, "expected a number, found " + std::string(json_kind(*value)));
    return 0;
  }
  return value->get<double>();
}

std::optional<double> ArgReader::number_or_null(std::string_view key) {
  asked_.emplace_back(key);
  if (*first_refusal_) return std::nullopt;
  const auto found = object_->find(key);
  if (found == object_->end() || found->is_null()) return std::nullopt;
  const double value = number(key);
  if (*first_refusal_) return std::nullopt;
  return value;
}

std::vector<std::string> ArgReader::strings(std::string_view key) {
  asked_.emplace_back(key);
  const json* value = member(key);
  if (!value) return {};
  if (!value->is_array()) {
    refuse(key, "expected an array of strings, found " + std::string(json_kind(*value)));
    return {};
  }
  std::vector<std::string> items;
  for (const json& item : *value) {
    if (!item.is_string()) {
      refuse(key,
             "expected an array of strings, found " + std::string(json_kind(item)) + " among them");
      return {};
    }
    items.push_back(item.get<std::string>());
  }
  return items;
}

std::optional<std::string> ArgReader::string_or_null(std::string_view key) {
  asked_.emplace_back(key);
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
  asked_.emplace_back(key);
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
  asked_.emplace_back(key);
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
  asked_.emplace_back(key);
  if (*first_refusal_) return std::nullopt;
  const auto found = object_->find(key);
  if (found == object_->end() || found->is_null()) return std::nullopt;
  const std::uint32_t value = whole_number(key);
  if (*first_refusal_) return std::nullopt;
  return value;
}

ArgReader ArgReader::object(std::string_view key) {
  static const json kEmpty = json::object();
  asked_.emplace_back(key);
  const json* value = member(key);
  if (value && !value->is_object()) {
    refuse(key, "expected an object, found " + std::string(json_kind(*value)));
    value = nullptr;
  }
  // Refusals inside it name the path to it: `materials[0].sheet`.
  std::string path(key);
  if (!array_key_.empty()) path = array_key_ + "[" + std::to_string(index_) + "]." + path;
  return ArgReader(command_, value ? *value : kEmpty, *first_refusal_, std::move(path), 0);
}

std::vector<ArgReader> ArgReader::objects(std::string_view key) {
  asked_.emplace_back(key);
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

void ArgReader::refuse_unknown_keys() {
  if (*first_refusal_) return;
  for (const auto& [key, value] : object_->items()) {
    if (std::find(asked_.begin(), asked_.end(), key) != asked_.end()) continue;
    std::vector<std::string> known;
    for (const std::string& k : asked_) {
      if (std::find(known.begin(), known.end(), k) == known.end()) known.push_back(k);
    }
    std::string text = "unknown key '" + key + "'";
    // Near enough to be the same word misspelt: a few edits, fewer than half its letters.
    const std::string* nearest = nullptr;
    std::size_t nearest_distance = std::max<std::size_t>(2, key.size() / 2) + 1;
    for (const std::string& k : known) {
      const std::size_t distance = key_distance(key, k);
      if (distance < nearest_distance) {
        nearest = &k;
        nearest_distance = distance;
      }
    }
    if (nearest) {
      text += "; did you mean '" + *nearest + "'?";
    } else {
      text += "; the keys are ";
      for (std::size_t i = 0; i < known.size(); ++i) {
        text += (i == 0 ? "'" : ", '") + known[i] + "'";
      }
    }
    std::string where = "invalid args ";
    if (array_key_.empty()) {
      where += "for command `" + command_ + "`: ";
    } else {
      where += "`" + array_key_ + "` for command `" + command_ + "`: item " +
               std::to_string(index_) + ": ";
    }
    *first_refusal_ = where + text;
    return;
  }
}

CommandArgs::CommandArgs(std::string_view command, json object)
    : state_(std::make_unique<State>(State{std::move(object), std::nullopt})),
      reader_(command, state_->object, state_->first_refusal) {}

Expected<CommandArgs> CommandArgs::parse(std::string_view command, std::string_view args_json,
                                         const ArgLimits& limits) {
  const std::string where = "invalid args for command `" + std::string(command) + "`: ";
  if (args_json.size() > limits.most_bytes) {
    constexpr std::size_t kMiB = 1024 * 1024;
    const std::string most = limits.most_bytes % kMiB == 0
                                 ? std::to_string(limits.most_bytes / kMiB) + " MiB"
                                 : std::to_string(limits.most_bytes) + " bytes";
    return fail(where + "the arguments are larger than " + most);
  }
  json parsed;
  BoundedBuilder builder(parsed, limits);
  json::sax_parse(args_json, &builder, json::input_format_t::json, /*strict=*/true);
  if (builder.over()) return fail(where + *builder.over());
  if (builder.malformed()) return fail(where + "the arguments are not valid JSON");
  if (!parsed.is_object()) {
    return fail(where + "the arguments must be a JSON object, found " +
                std::string(json_kind(parsed)));
  }
  return CommandArgs(command, std::move(parsed));
}

}  // namespace kerfwise
