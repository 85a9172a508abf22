// What one command call answers: its JSON result, its one error text, or the bridge's refusal.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace kerfwise {

struct CommandAnswer {
  enum class Kind {
    ok,       // result holds the command's JSON result
    failed,   // the command ran and failed: error holds its one error text
    refused,  // the bridge refused the call (unknown command, bad arguments): nothing ran
  };
  Kind kind = Kind::ok;
  nlohmann::ordered_json result;
  std::string error;
};

CommandAnswer answer_result(nlohmann::ordered_json result);
CommandAnswer answer_failure(std::string error);   // the command ran and failed
CommandAnswer answer_refusal(std::string reason);  // the bridge refuses: nothing ran

}  // namespace kerfwise
