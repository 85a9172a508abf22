#include "cli/cli_platform.h"

#include <chrono>
#include <iostream>

#include "core/files/start_file_manager.h"
#include "core/text/path_text.h"

namespace kerfwise {

CliPlatform::CliPlatform(std::vector<std::filesystem::path> picks, std::filesystem::path app_data,
                         bool open_file_manager)
    : picks_(std::move(picks)),
      app_data_(std::move(app_data)),
      open_file_manager_(open_file_manager) {}

std::optional<std::filesystem::path> CliPlatform::pick_folder(std::string_view) {
  if (picks_.empty()) return std::nullopt;
  return picks_.front();
}

std::optional<std::filesystem::path> CliPlatform::pick_file(std::string_view,
                                                            const std::vector<FileFilter>&) {
  if (picks_.empty()) return std::nullopt;
  return picks_.front();
}

std::vector<std::filesystem::path> CliPlatform::pick_files(std::string_view,
                                                           const std::vector<FileFilter>&) {
  return picks_;
}

std::optional<std::string> CliPlatform::open_file_manager(const std::filesystem::path& folder) {
  if (!open_file_manager_) {
    std::cerr << path_to_text(folder) << '\n';
    return std::nullopt;
  }
  return start_file_manager(folder);
}

std::filesystem::path CliPlatform::app_data_folder() { return app_data_; }

std::int64_t CliPlatform::now_millis() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace kerfwise
