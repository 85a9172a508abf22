// Starting the system's file manager on a folder without waiting for it: "explorer" on
// Windows, "open" on macOS, "xdg-open" elsewhere.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kerfwise {

// A program to start and what it is given.
struct ProcessCommand {
  std::filesystem::path program;
#if defined(_WIN32)
  std::wstring command_line;  // as CreateProcessW takes it: the program's name, then arguments
#else
  std::vector<std::string> arguments;  // the program's name first
#endif
};

// Starts the program and returns at once; answers the system's error text when it cannot be
// started.
std::optional<std::string> start_detached(const ProcessCommand& command);

using ProcessStarter = std::function<std::optional<std::string>(const ProcessCommand&)>;

// Answers the error text when the file manager cannot be started. Tests pass a starter that
// records the command instead of running it.
std::optional<std::string> start_file_manager(const std::filesystem::path& folder,
                                              const ProcessStarter& start = start_detached);

#if defined(_WIN32)
// One argument quoted so that Windows programs split it back out unchanged: in double quotes,
// with backslashes doubled where they stand before a quote or the closing quote.
std::wstring quote_windows_argument(std::wstring_view argument);
#endif

}  // namespace kerfwise
