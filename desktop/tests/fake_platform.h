// A Platform for tests: dialogs answer prepared paths and record how they were asked,
// the file manager only records the folders it was started on.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/platform.h"

namespace kerfwise {

struct FakePlatform : Platform {
  // What the dialogs answer; empty means every dialog is cancelled.
  std::vector<std::filesystem::path> picks;
  std::filesystem::path app_data;
  std::int64_t millis = 1700000000000;
  std::optional<std::string> file_manager_error;

  // What was asked.
  std::vector<std::string> dialog_titles;
  std::vector<FileFilter> last_filters;
  std::vector<std::filesystem::path> opened_folders;

  std::optional<std::filesystem::path> pick_folder(std::string_view title) override {
    dialog_titles.emplace_back(title);
    if (picks.empty()) return std::nullopt;
    return picks.front();
  }
  std::optional<std::filesystem::path> pick_file(std::string_view title,
                                                 const std::vector<FileFilter>& filters) override {
    dialog_titles.emplace_back(title);
    last_filters = filters;
    if (picks.empty()) return std::nullopt;
    return picks.front();
  }
  std::vector<std::filesystem::path> pick_files(std::string_view title,
                                                const std::vector<FileFilter>& filters) override {
    dialog_titles.emplace_back(title);
    last_filters = filters;
    return picks;
  }
  std::optional<std::string> open_file_manager(const std::filesystem::path& folder) override {
    if (file_manager_error) return file_manager_error;
    opened_folders.push_back(folder);
    return std::nullopt;
  }
  std::filesystem::path app_data_folder() override { return app_data; }
  std::int64_t now_millis() override { return millis; }
};

}  // namespace kerfwise
