// Reading a command's arguments the way the bridge accepts them. Each reader refuses a missing
// or mistyped argument with one text that begins "invalid args" and names the argument and
// the command; keys a command does not read are ignored.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/expected.h"

namespace kerfwise {

// Reads one JSON object: the request object itself, or one object inside an array argument
// (then refusals name the array argument, the item's position and the member).
class ArgReader {
 public:
  ArgReader(std::string_view command, const nlohmann::json& object);

  // Only a JSON string.
  Expected<std::string> string(std::string_view key) const;
  // Any JSON number, whole or fractional, as a double.
  Expected<double> number(std::string_view key) const;
  // A JSON string; null or a missing key give nullopt.
  Expected<std::optional<std::string>> string_or_null(std::string_view key) const;
  // A whole number from 0 to 4294967295. A number written with a fraction part that is zero
  // (3.0, 1e2) counts as whole: JSON has one kind of number and the value is what matters.
  // Fractions, negatives, larger values and strings are refused.
  Expected<std::uint32_t> whole_number(std::string_view key) const;
  // A JSON array whose items are all objects, each read with its own reader.
  Expected<std::vector<ArgReader>> objects(std::string_view key) const;

  std::string_view command() const { return command_; }

 private:
  ArgReader(std::string_view command, const nlohmann::json& object, std::string array_key,
            std::size_t index);
  Failure refuse(std::string_view key, std::string_view reason) const;
  Expected<const nlohmann::json*> member(std::string_view key) const;

  std::string command_;
  const nlohmann::json* object_;
  std::string array_key_;  // empty for the request object
  std::size_t index_ = 0;
};

// The request object of one call: parses the JSON text and refuses anything but an object.
class CommandArgs {
 public:
  static Expected<CommandArgs> parse(std::string_view command, std::string_view args_json);

  const ArgReader& reader() const { return reader_; }
  Expected<std::string> string(std::string_view key) const { return reader_.string(key); }
  Expected<double> number(std::string_view key) const { return reader_.number(key); }
  Expected<std::optional<std::string>> string_or_null(std::string_view key) const {
    return reader_.string_or_null(key);
  }
  Expected<std::vector<ArgReader>> objects(std::string_view key) const {
    return reader_.objects(key);
  }

  CommandArgs(CommandArgs&& other) noexcept;
  CommandArgs& operator=(CommandArgs&&) = delete;
  CommandArgs(const CommandArgs&) = delete;

 private:
  CommandArgs(std::string_view command, nlohmann::json object);
  // Owned on the heap so readers keep pointing at it when CommandArgs moves.
  std::unique_ptr<nlohmann::json> object_;
  ArgReader reader_;
};

// Describes a JSON value's kind for refusal texts: "null", "a string", "a number", ...
std::string_view json_kind(const nlohmann::json& value);

}  // namespace kerfwise
