#include "scripted_platform.h"

#include <QFile>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "core/path_text.h"

namespace kerfwise::host {
namespace {

void report(const nlohmann::json& event) {
  std::printf("%s\n", event.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace).c_str());
  std::fflush(stdout);
}

}  // namespace

ScriptedPlatform::ScriptedPlatform(QString answers_file) : answers_file_(std::move(answers_file)) {}

std::vector<std::filesystem::path> ScriptedPlatform::next_answer(
    std::string_view kind, std::string_view title, const std::vector<FileFilter>& filters) {
  nlohmann::json shown = {{"event", "dialog"}, {"kind", kind}, {"title", title}};
  shown["filters"] = nlohmann::json::array();
  for (const FileFilter& filter : filters) {
    shown["filters"].push_back({{"name", filter.name}, {"extensions", filter.extensions}});
  }
  report(shown);

  const std::size_t index = dialogs_shown_++;
  QFile file(answers_file_);
  if (answers_file_.isEmpty() || !file.open(QIODevice::ReadOnly)) return {};
  const nlohmann::json answers =
      nlohmann::json::parse(file.readAll().toStdString(), nullptr, false);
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

std::optional<std::filesystem::path> ScriptedPlatform::pick_folder(std::string_view title) {
  auto paths = next_answer("folder", title, {});
  if (paths.empty()) return std::nullopt;
  return paths.front();
}

std::optional<std::filesystem::path> ScriptedPlatform::pick_file(
    std::string_view title, const std::vector<FileFilter>& filters) {
  auto paths = next_answer("file", title, filters);
  if (paths.empty()) return std::nullopt;
  return paths.front();
}

std::vector<std::filesystem::path> ScriptedPlatform::pick_files(
    std::string_view title, const std::vector<FileFilter>& filters) {
  return next_answer("files", title, filters);
}

std::optional<std::string> ScriptedPlatform::open_file_manager(
    const std::filesystem::path& folder) {
  report({{"event", "file-manager"}, {"folder", path_to_text(folder)}});
  return std::nullopt;
}

}  // namespace kerfwise::host
