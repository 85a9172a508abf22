// Who the program is: fixed at build time and shared by the desktop window and kerfwise-cli, so
// both find the same per-user data folder (and so the same Part Library).
#pragma once

#include <filesystem>
#include <string_view>

namespace kerfwise {

inline constexpr std::string_view kProductName = "Kerfwise";
// From package.json, through the build.
inline constexpr std::string_view kVersion = KERFWISE_VERSION;
inline constexpr std::string_view kApplicationIdentifier = "com.kerfwise.desktop";

// The per-user application data folder named by the application identifier:
// Linux $XDG_DATA_HOME (or ~/.local/share), Windows %APPDATA%, macOS
// ~/Library/Application Support, each followed by the identifier. The folder is not created.
// Empty when the system cannot tell (Windows only).
std::filesystem::path default_app_data_folder();

}  // namespace kerfwise
