#include "scripted_dialogs.h"

#include <nlohmann/json.hpp>
#include <utility>

#include "core/files/file_io.h"
#include "core/text/path_text.h"

namespace kerfwise::browser_host {

ScriptedDialogs::ScriptedDialogs(std::unique_ptr<Platform> platform,
                                 std::filesystem::path answers_file)
    : platform_(std::move(platform)), answers_file_(std::move(answers_file)) {}

std::vector<std::filesystem::path> ScriptedDialogs::next_answer() {
  const std::size_t index = dialogs_shown_++;
  const auto text = read_utf8_file(answers_file_);
  if (!text) return {};
  const nlohmann::json answers = nlohmann::json::parse(*text, nullptr, false);
  if (!answers.is_array() || index >= answers.size()) return {};
  const nlohmann::json& answer = answers[index];
  std::vector<std::filesystem::path> paths;
  if (answer.is_string()) paths.push_back(path_from_text(answer.get<std::string>()));
  if (answer.is_array()) {
    for (const nlohmann::json& item : answer) {
      if (item.is_string()) paths.push_back(path_from_text(item.get<std::string>()));
    }
  }
  return paths;
}

std::optional<std::filesystem::path> ScriptedDialogs::pick_folder(std::string_view) {
  auto paths = next_answer();
  if (paths.empty()) return std::nullopt;
  return paths.front();
}

std::optional<std::filesystem::path> ScriptedDialogs::pick_file(std::string_view,
                                                                const std::vector<FileFilter>&) {
  auto paths = next_answer();
  if (paths.empty()) return std::nullopt;
  return paths.front();
}

std::vector<std::filesystem::path> ScriptedDialogs::pick_files(std::string_view,
                                                               const std::vector<FileFilter>&) {
  return next_answer();
}

std::optional<std::string> ScriptedDialogs::open_file_manager(const std::filesystem::path&) {
  return std::nullopt;
}

std::filesystem::path ScriptedDialogs::app_data_folder() { return platform_->app_data_folder(); }

std::int64_t ScriptedDialogs::now_millis() { return platform_->now_millis(); }

}  // namespace kerfwise::browser_host
