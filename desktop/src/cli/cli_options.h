// kerfwise-cli's command line:
//   kerfwise-cli [--app-data DIR] [--pick PATH]... [--no-open] COMMAND [ARGS_JSON | -]
//   kerfwise-cli --help | --version
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/expected.h"

namespace kerfwise {

struct CliOptions {
  bool help = false;
  bool version = false;
  std::optional<std::filesystem::path> app_data;
  std::vector<std::filesystem::path> picks;
  bool open_file_manager = true;
  std::string command;
  std::optional<std::string> args_json;  // nullopt: none given, meaning {}
  bool args_from_stdin = false;
};

// The usage, with the command table's names.
std::string cli_usage();

// Fails with a one-line description of what is wrong with the command line.
Expected<CliOptions> parse_cli_options(const std::vector<std::string>& arguments);

}  // namespace kerfwise
