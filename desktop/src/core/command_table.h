// The one table of named commands that both the desktop window and kerfwise-cli serve.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "platform.h"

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

// Serves one request. `args_json` is the arguments object as JSON text. Never throws.
CommandAnswer invoke_command(std::string_view name, std::string_view args_json, Platform& platform);

}  // namespace kerfwise
