// kerfwise-cli's answers to what the operating system gives: dialogs answer the --pick paths,
// the file manager is started without waiting (or only named with --no-open).
#pragma once

#include <filesystem>
#include <vector>

#include "core/platform.h"

namespace kerfwise {

class CliPlatform : public Platform {
 public:
  CliPlatform(std::vector<std::filesystem::path> picks, std::filesystem::path app_data,
              bool open_file_manager);

  std::optional<std::filesystem::path> pick_folder(std::string_view title) override;
  std::optional<std::filesystem::path> pick_file(std::string_view title,
                                                 const std::vector<FileFilter>& filters) override;
  std::vector<std::filesystem::path> pick_files(std::string_view title,
                                                const std::vector<FileFilter>& filters) override;
  std::optional<std::string> open_file_manager(const std::filesystem::path& folder) override;
  std::filesystem::path app_data_folder() override;
  std::int64_t now_millis() override;

 private:
  std::vector<std::filesystem::path> picks_;
  std::filesystem::path app_data_;
  bool open_file_manager_;
};

}  // namespace kerfwise
