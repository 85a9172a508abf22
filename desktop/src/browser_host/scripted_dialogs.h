// For tests: the dialogs of a platform answered from a file the test writes, so the program can
// be driven end to end without a person (the same answers file as the Qt test window's). The
// file is a JSON array read afresh at each dialog; the n-th dialog takes element n: a string is
// one chosen path, an array of strings several, anything else or a missing element cancels.
#pragma once

#include <filesystem>
#include <memory>

#include "core/platform.h"

namespace kerfwise::browser_host {

class ScriptedDialogs final : public Platform {
 public:
  ScriptedDialogs(std::unique_ptr<Platform> platform, std::filesystem::path answers_file);

  std::optional<std::filesystem::path> pick_folder(std::string_view title) override;
  std::optional<std::filesystem::path> pick_file(std::string_view title,
                                                 const std::vector<FileFilter>& filters) override;
  std::vector<std::filesystem::path> pick_files(std::string_view title,
                                                const std::vector<FileFilter>& filters) override;
  std::optional<std::string> open_file_manager(const std::filesystem::path& folder) override;
  std::filesystem::path app_data_folder() override;
  std::int64_t now_millis() override;

 private:
  std::vector<std::filesystem::path> next_answer();

  std::unique_ptr<Platform> platform_;
  std::filesystem::path answers_file_;
  std::size_t dialogs_shown_ = 0;
};

}  // namespace kerfwise::browser_host
