// Reading a command's arguments the way the bridge accepts them. A missing or mistyped argument
// is refused with one text that begins "invalid args" and names the argument and the command;
// keys a command does not read are ignored unless it asks otherwise. Only the first refusal of a
// call is kept, and every read after it answers an empty value, so a command reads each argument in
// one line and asks for the refusal once at the end. A command may also ask that an object hold no
// keys but the ones it read (`refuse_unknown_keys`), and may bound its arguments before they are
// parsed whole
// (`ArgLimits`).
#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/expected.h"

namespace kerfwise {

// The most a command's arguments may hold, so that a careless or hostile request is refused
// before it takes much memory: the text's size (checked as it is read), the members of any one
// array or object, and the values in all, both counted while parsing.
struct ArgLimits {
  std::size_t most_bytes = std::numeric_limits<std::size_t>::max();
  std::size_t most_members = std::numeric_limits<std::size_t>::max();
  std::size_t most_values = std::numeric_limits<std::size_t>::max();
};

// Reads one JSON object: the request object itself, or one object inside an array argument
// (then refusals name the array argument, the item's position and the member).
class ArgReader {
 public:
  // Only a JSON string.
  std::string string(std::string_view key);
  // Any JSON number, whole or fractional, as a double.
  double number(std::string_view key);
  // A JSON string; null or a missing key give nullopt.
  std::optional<std::string> string_or_null(std::string_view key);
  // Any JSON number; null or a missing key give nullopt.
  std::optional<double> number_or_null(std::string_view key);
  // A JSON array whose items are all strings.
  std::vector<std::string> strings(std::string_view key);
  // An optional switch: true or false; null or a missing key give `fallback`.
  bool boolean_or(std::string_view key, bool fallback);
  // A whole number from 0 to 4294967295. A number written with a fraction part that is zero
  // (3.0, 1e2) counts as whole: JSON has one kind of number and the value is what matters.
  // Fractions, negatives, larger values and strings are refused.
  std::uint32_t whole_number(std::string_view key);
  // The same, where null or a missing key give nullopt.
  std::optional<std::uint32_t> whole_number_or_null(std::string_view key);
  // A JSON array whose items are all objects, each read with its own reader that shares this
  // call's refusal.
  std::vector<ArgReader> objects(std::string_view key);
  // A JSON object inside this one, read with its own reader that shares this call's refusal;
  // a missing or mistyped member is refused and read as an empty object.
  ArgReader object(std::string_view key);
  // Refuses the first key of the object that none of the reads so far asked for, naming it and
  // the nearest known key, or all known keys when none is near: a misspelt optional key would
  // otherwise be taken for a missing one.
  void refuse_unknown_keys();

 private:
  friend class CommandArgs;
  ArgReader(std::string_view command, const nlohmann::json& object,
            std::optional<std::string>& first_refusal, std::string array_key = {},
            std::size_t index = 0);
  void refuse(std::string_view key, std::string_view reason);
  // The member, or nullptr when it is missing (refused) or an earlier read was refused.
  const nlohmann::json* member(std::string_view key);

  std::string command_;
  std::vector<std::string> asked_;  // the keys read so far, in order
  const nlohmann::json* object_;
  std::optional<std::string>* first_refusal_;
  std::string array_key_;  // empty for the request object
  std::size_t index_ = 0;
};

// The request object of one call: parses the JSON text and refuses anything but an object.
class CommandArgs {
 public:
  static Expected<CommandArgs> parse(std::string_view command, std::string_view args_json,
                                     const ArgLimits& limits = {});

  std::string string(std::string_view key) { return reader_.string(key); }
  double number(std::string_view key) { return reader_.number(key); }
  std::optional<std::string> string_or_null(std::string_view key) {
    return reader_.string_or_null(key);
  }
  std::optional<double> number_or_null(std::string_view key) { return reader_.number_or_null(key); }
  std::vector<std::string> strings(std::string_view key) { return reader_.strings(key); }
  std::uint32_t whole_number(std::string_view key) { return reader_.whole_number(key); }
  std::optional<std::uint32_t> whole_number_or_null(std::string_view key) {
    return reader_.whole_number_or_null(key);
  }
  bool boolean_or(std::string_view key, bool fallback) { return reader_.boolean_or(key, fallback); }
  std::vector<ArgReader> objects(std::string_view key) { return reader_.objects(key); }
  void refuse_unknown_keys() { reader_.refuse_unknown_keys(); }

  // Lets go of the parsed arguments once everything is read, before a long job, so a large
  // request is not held twice; reads after it answer empty values.
  void release() { state_->object = nlohmann::json::object(); }

  // The first refusal of any read so far, from this object or from items inside it.
  const std::optional<std::string>& refusal() const { return state_->first_refusal; }

  CommandArgs(CommandArgs&& other) noexcept = default;
  CommandArgs& operator=(CommandArgs&&) = delete;
  CommandArgs(const CommandArgs&) = delete;

 private:
  struct State {
    nlohmann::json object;
    std::optional<std::string> first_refusal;
  };
  CommandArgs(std::string_view command, nlohmann::json object);
  // On the heap so readers keep pointing at it when CommandArgs moves.
  std::unique_ptr<State> state_;
  ArgReader reader_;
};

}  // namespace kerfwise
