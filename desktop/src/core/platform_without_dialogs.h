// A platform with no one to answer a dialog: a command that asks for one sees it cancelled.
// The window's worker thread, the loopback host on Linux and the benchmarks build on it.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "core/platform.h"

namespace kerfwise {

class PlatformWithoutDialogs : public Platform {
 public:
  std::optional<std::filesystem::path> pick_folder(std::string_view) override {
    return std::nullopt;
  }
  std::optional<std::filesystem::path> pick_file(std::string_view,
                                                 const std::vector<FileFilter>&) override {
    return std::nullopt;
  }
  std::vector<std::filesystem::path> pick_files(std::string_view,
                                                const std::vector<FileFilter>&) override {
    return {};
  }
};

}  // namespace kerfwise
