// Test host only: dialogs answered from a file the test writes, so the real window can be driven
// end to end without a person. Every dialog and file-manager start is reported on stdout.
#pragma once

#include <QString>

#include "qt_platform.h"

namespace kerfwise::host {

// The answers file is a JSON array read afresh at each dialog; the n-th dialog takes element n:
// null cancels, a string is one chosen path, an array of strings is several, and
// { "showDialog": true } shows the window's real modal dialog (answered through TestControl).
// A missing file or element cancels.
class ScriptedPlatform : public QtPlatform {
 public:
  explicit ScriptedPlatform(QString answers_file);

  std::optional<std::filesystem::path> pick_folder(std::string_view title) override;
  std::optional<std::filesystem::path> pick_file(std::string_view title,
                                                 const std::vector<FileFilter>& filters) override;
  std::vector<std::filesystem::path> pick_files(std::string_view title,
                                                const std::vector<FileFilter>& filters) override;
  std::optional<std::string> open_file_manager(const std::filesystem::path& folder) override;

 private:
  struct Answer {
    bool show_dialog = false;
    std::vector<std::filesystem::path> paths;
  };

  Answer next_answer(std::string_view kind, std::string_view title,
                     const std::vector<FileFilter>& filters);

  QString answers_file_;
  std::size_t dialogs_shown_ = 0;
};

}  // namespace kerfwise::host
