// The Chromium browser that shows the page as an application window: Microsoft Edge, which
// every Windows 10 and 11 PC has, else Google Chrome.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace kerfwise::windows {

struct BrowserProgram {
  std::filesystem::path exe;
  std::string name;  // "Microsoft Edge", "Google Chrome"
};

// Edge, then Chrome, each first through the registry's App Paths (the user's, then the
// machine's) and then in the usual install folders. nullopt when neither is installed: the
// caller then opens the page in the default browser, as an ordinary tab.
std::optional<BrowserProgram> find_app_browser();

// The same search with the install folders looked in given (the program folders and the local
// application data folder in find_app_browser()).
std::optional<BrowserProgram> find_app_browser(
    const std::vector<std::filesystem::path>& install_roots);

}  // namespace kerfwise::windows
