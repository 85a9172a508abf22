// The loopback host's command line:
//   PROGRAM [--no-browser] [--browser PROGRAM] [--print-timeout SECONDS] [--dialog-answers FILE]
//   PROGRAM --help | --version
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/expected.h"

namespace kerfwise::browser_host {

struct HostOptions {
  bool help = false;
  bool version = false;
  bool no_browser = false;
  std::optional<std::filesystem::path> browser;
  std::chrono::seconds print_timeout{60};
  std::optional<std::filesystem::path> dialog_answers;
};

std::string host_usage(std::string_view program);

// Fails with a one-line description of what is wrong with the command line.
Expected<HostOptions> parse_host_options(const std::vector<std::string>& arguments);

}  // namespace kerfwise::browser_host
