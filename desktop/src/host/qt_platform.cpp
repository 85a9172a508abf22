/*
 * Answers the platform calls with Qt's file dialogs, the file manager start and the system clock.
 * Titles and filters go in as UTF-8 text; chosen files and folders come back with native
 * separators through to_path. A dialog call returns only once the dialog has closed, while events
 * and timers go on being handled. A cancelled dialog gives no value, or an empty list where
 * several files can be chosen.
 */
#include "qt_platform.h"

#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QStringList>

#include "core/app_identity.h"
#include "core/files/start_file_manager.h"
#include "qt_path_text.h"

namespace kerfwise::host {

QString dialog_filter_text(const std::vector<FileFilter>& filters) {
  QStringList parts;
  for (const FileFilter& filter : filters) {
    QStringList patterns;
    for (const std::string& extension : filter.extensions) {
      // Extensions are expected without their dot: "csv" gives "*.csv", while ".csv" would give
      // "*..csv".
      patterns << QStringLiteral("*.") + QString::fromStdString(extension);
    }
    parts << QString::fromStdString(filter.name) + QStringLiteral(" (") +
                 patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
  }
  return parts.join(QStringLiteral(";;"));
}

std::optional<std::filesystem::path> QtPlatform::pick_folder(std::string_view title) {
  // A string_view need not end in a zero byte, so the title's length is passed along. The parent
  // is a QPointer: it turns null when the window is destroyed, and the dialog then opens without a
  // parent.
  const QString chosen = QFileDialog::getExistingDirectory(
      dialog_parent_, QString::fromUtf8(title.data(), static_cast<qsizetype>(title.size())));
  if (chosen.isEmpty()) return std::nullopt;
  // Qt answers with forward slashes on every platform; on Windows "C:/Jobs" becomes "C:\Jobs"
  // here, elsewhere the text stays as it is.
  return to_path(QDir::toNativeSeparators(chosen));
}

std::optional<std::filesystem::path> QtPlatform::pick_file(std::string_view title,
                                                           const std::vector<FileFilter>& filters) {
  const QString chosen = QFileDialog::getOpenFileName(
      dialog_parent_, QString::fromUtf8(title.data(), static_cast<qsizetype>(title.size())),
      QString(), dialog_filter_text(filters));
  if (chosen.isEmpty()) return std::nullopt;
  return to_path(QDir::toNativeSeparators(chosen));
}

std::vector<std::filesystem::path> QtPlatform::pick_files(std::string_view title,
                                                          const std::vector<FileFilter>& filters) {
  const QStringList chosen = QFileDialog::getOpenFileNames(
      dialog_parent_, QString::fromUtf8(title.data(), static_cast<qsizetype>(title.size())),
      QString(), dialog_filter_text(filters));
  // Stays empty after a cancel; otherwise the paths keep the order in which Qt lists them.
  std::vector<std::filesystem::path> paths;
  paths.reserve(static_cast<std::size_t>(chosen.size()));
  for (const QString& file : chosen) paths.push_back(to_path(QDir::toNativeSeparators(file)));
  return paths;
}

std::optional<std::string> QtPlatform::open_file_manager(const std::filesystem::path& folder) {
  // The engine's own start: explorer from the Windows folder with the path quoted as one
  // argument; elsewhere the desktop's opener, watched briefly so that a desktop without a file
  // manager is reported instead of passing in silence.
  return start_file_manager(std::filesystem::path(folder).make_preferred());
}

std::filesystem::path QtPlatform::app_data_folder() { return default_app_data_folder(); }

// Counted in UTC, so time zones do not matter, but it follows the system clock and can step back
// when that is set.
std::int64_t QtPlatform::now_millis() { return QDateTime::currentMSecsSinceEpoch(); }

}  // namespace kerfwise::host
