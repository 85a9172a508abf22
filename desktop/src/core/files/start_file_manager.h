// Starting the system's file manager on a folder without waiting for it: "explorer" on
// Windows, "open" on macOS, "xdg-open" elsewhere.
#pragma once

#include <chrono>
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
  // How long to watch the started program for an early failure. "open" and "xdg-open" hand
  // the folder to the desktop and exit; without a file manager they exit at once with a
  // failure status, which is the only sign of it. A program still running when the time is
  // up counts as started.
  std::chrono::milliseconds watch{0};
#endif
};

// Starts the program and returns without waiting for it to end; answers the system's error
// text when it cannot be started, and on POSIX systems a text naming the exit status when it
// fails within its watch time.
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
