/*
 * Replaces the file dialogs with answers from a JSON file and reports each request as a test
 * event. The three pick methods share next_answer and its count, so answers are used in the order
 * the dialogs are asked for, whatever their kind. An answer may ask for the real dialog, and the
 * call then goes on to QtPlatform. The file manager is reported but not started.
 */
#include "scripted_platform.h"

#include <QFile>
#include <nlohmann/json.hpp>
#include <utility>

#include "core/text/path_text.h"
#include "test_events.h"

namespace kerfwise::host {
ScriptedPlatform::ScriptedPlatform(QString answers_file) : answers_file_(std::move(answers_file)) {}

ScriptedPlatform::Answer ScriptedPlatform::next_answer(std::string_view kind,
                                                       std::string_view title,
                                                       const std::vector<FileFilter>& filters) {
  nlohmann::json shown = {{"event", "dialog"}, {"kind", kind}, {"title", title}};
  shown["filters"] = nlohmann::json::array();
  for (const FileFilter& filter : filters) {
    shown["filters"].push_back({{"name", filter.name}, {"extensions", filter.extensions}});
  }
  report_test_event(shown);

  // Counted before the file is looked at, so a dialog without a usable answer still uses up its
  // place: the third dialog reads element 2 even if the first two found no file.
  const std::size_t index = dialogs_shown_++;
  QFile file(answers_file_);
  if (answers_file_.isEmpty() || !file.open(QIODevice::ReadOnly)) return {};
  // With exceptions turned off, broken JSON gives a discarded value; that is no array, so the
  // dialog counts as cancelled.
  const nlohmann::json answers =
      nlohmann::json::parse(file.readAll().toStdString(), nullptr, false);
  if (!answers.is_array() || index >= answers.size()) return {};
  const nlohmann::json& answer = answers[index];
  Answer scripted;
  if (answer.is_object() && answer.value("showDialog", false)) scripted.show_dialog = true;
  if (answer.is_string()) scripted.paths.push_back(path_from_text(answer.get<std::string>()));
  if (answer.is_array()) {
    for (const nlohmann::json& item : answer) {
      // Items that are not strings are skipped: ["a.csv", 5, "b.csv"] gives two paths, and []
      // gives none, which cancels.
      if (item.is_string()) scripted.paths.push_back(path_from_text(item.get<std::string>()));
    }
  }
  return scripted;
}

std::optional<std::filesystem::path> ScriptedPlatform::pick_folder(std::string_view title) {
  const Answer answer = next_answer("folder", title, {});
  if (answer.show_dialog) return QtPlatform::pick_folder(title);
  if (answer.paths.empty()) return std::nullopt;
  // Where one path is wanted, the first of several is taken.
  return answer.paths.front();
}

std::optional<std::filesystem::path> ScriptedPlatform::pick_file(
    std::string_view title, const std::vector<FileFilter>& filters) {
  const Answer answer = next_answer("file", title, filters);
  if (answer.show_dialog) return QtPlatform::pick_file(title, filters);
  if (answer.paths.empty()) return std::nullopt;
  return answer.paths.front();
}

std::vector<std::filesystem::path> ScriptedPlatform::pick_files(
    std::string_view title, const std::vector<FileFilter>& filters) {
  Answer answer = next_answer("files", title, filters);
  if (answer.show_dialog) return QtPlatform::pick_files(title, filters);
  // A member of a local object is copied on return unless it is moved explicitly.
  return std::move(answer.paths);
}

std::optional<std::string> ScriptedPlatform::open_file_manager(
    const std::filesystem::path& folder) {
  report_test_event({{"event", "file-manager"}, {"folder", path_to_text(folder)}});
  return std::nullopt;
}

}  // namespace kerfwise::host
