// The one table of named commands that both the desktop window and kerfwise-cli serve.
#pragma once

#include <string_view>
#include <vector>

#include "core/commands/command_answer.h"
#include "core/commands/command_args.h"
#include "core/platform.h"

namespace kerfwise {

// Serves one request. `args_json` is the arguments object as JSON text. Never throws.
CommandAnswer invoke_command(std::string_view name, std::string_view args_json, Platform& platform);

// What a command's arguments may hold at most (unbounded for most commands): kerfwise-cli
// stops reading a request there, and `invoke_command` refuses what passes it.
ArgLimits command_arg_limits(std::string_view name);

// The names of the commands served, in the table's order (kerfwise-cli --help lists them).
std::vector<std::string_view> command_names();

}  // namespace kerfwise
