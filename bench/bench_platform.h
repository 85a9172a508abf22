// The platform of the native benchmarks: a fixed data folder, files "chosen" without a dialog,
// a fixed clock.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/platform_without_dialogs.h"

namespace kerfwise::bench {

class BenchPlatform : public PlatformWithoutDialogs {
 public:
  explicit BenchPlatform(std::filesystem::path app_data,
                         std::vector<std::filesystem::path> chosen = {})
      : app_data_(std::move(app_data)), chosen_(std::move(chosen)) {}
  std::vector<std::filesystem::path> pick_files(std::string_view,
                                                const std::vector<FileFilter>&) override {
    return chosen_;
  }
  std::optional<std::string> open_file_manager(const std::filesystem::path&) override {
    return std::nullopt;
  }
  std::filesystem::path app_data_folder() override { return app_data_; }
  std::int64_t now_millis() override { return 1; }

 private:
  std::filesystem::path app_data_;
  std::vector<std::filesystem::path> chosen_;
};

}  // namespace kerfwise::bench
