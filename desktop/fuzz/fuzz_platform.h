// A Platform for fuzzing: dialogs answer paths prepared from the input, the data folder and
// every picked path lie in the scratch folder, the file manager is never started.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/platform.h"
#include "fuzz_folder.h"

namespace kerfwise::fuzz {

struct FuzzPlatform : Platform {
  std::vector<std::filesystem::path> picks;

  std::optional<std::filesystem::path> pick_folder(std::string_view) override {
    if (picks.empty()) return std::nullopt;
    return picks.front();
  }
  std::optional<std::filesystem::path> pick_file(std::string_view,
                                                 const std::vector<FileFilter>&) override {
    if (picks.empty()) return std::nullopt;
    return picks.front();
  }
  std::vector<std::filesystem::path> pick_files(std::string_view,
                                                const std::vector<FileFilter>&) override {
    return picks;
  }
  std::optional<std::string> open_file_manager(const std::filesystem::path&) override {
    return std::nullopt;
  }
  std::filesystem::path app_data_folder() override { return scratch_folder() / "app-data"; }
  std::int64_t now_millis() override { return 1700000000000; }
};

}  // namespace kerfwise::fuzz
