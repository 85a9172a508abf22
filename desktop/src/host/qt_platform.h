// The platform on Qt: native dialogs owned by the window, the system file manager, the per-user
// data folder and the clock.
#pragma once

#include <QPointer>
#include <QWidget>

#include "core/platform.h"

namespace kerfwise::host {

class QtPlatform : public Platform {
 public:
  // Dialogs are modal to `dialog_parent` (the window), which may be set after construction.
  void set_dialog_parent(QWidget* dialog_parent) { dialog_parent_ = dialog_parent; }

  std::optional<std::filesystem::path> pick_folder(std::string_view title) override;
  std::optional<std::filesystem::path> pick_file(std::string_view title,
                                                 const std::vector<FileFilter>& filters) override;
  std::vector<std::filesystem::path> pick_files(std::string_view title,
                                                const std::vector<FileFilter>& filters) override;
  std::optional<std::string> open_file_manager(const std::filesystem::path& folder) override;
  std::filesystem::path app_data_folder() override;
  std::int64_t now_millis() override;

 protected:
  QWidget* dialog_parent() const { return dialog_parent_; }

 private:
  QPointer<QWidget> dialog_parent_;
};

// "Spreadsheet Export (*.csv *.tsv *.txt)", several joined by ";;" as QFileDialog expects.
QString dialog_filter_text(const std::vector<FileFilter>& filters);

}  // namespace kerfwise::host
