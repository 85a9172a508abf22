/*
 * Gives each web-view download a free name and reports how it ended. The chosen name stays in a
 * set until the download finishes, so a second download started meanwhile gets another name even
 * if the first has no file on disk yet. Folder and name are set before the download is accepted.
 */
#include "download_saver.h"

#include <QDir>
#include <QFileInfo>
#include <QWebEngineDownloadRequest>

namespace kerfwise::host {
namespace {

// "report.txt" -> ("report", ".txt"); "archive.tar.gz" -> ("archive.tar", ".gz"); "README" ->
// ("README", ""); ".env" -> (".env", "").
std::pair<QString, QString> split_extension(const QString& name) {
  const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
  // One test covers two cases: -1 means no dot, 0 means the only dot leads the name, as in ".env".
  if (dot <= 0) return {name, QString()};
  return {name.left(dot), name.mid(dot)};
}

}  // namespace

QString free_download_name(const QString& folder, const QString& suggested_name,
                           const QSet<QString>& taken) {
  // Only a name: a suggestion never chooses the folder.
  const QString bare = QFileInfo(suggested_name).fileName();
  // A suggestion such as "reports/" has an empty file name, so it also becomes "download".
  const QString name = bare.trimmed().isEmpty() ? QStringLiteral("download") : bare;
  const QDir dir(folder);
  const auto is_free = [&](const QString& candidate) {
    return !taken.contains(candidate) && !QFileInfo::exists(dir.filePath(candidate));
  };
  if (is_free(name)) return name;
  const auto [stem, extension] = split_extension(name);
  for (int number = 1;; ++number) {
    // With "archive.tar.gz" present, the first candidate is "archive.tar (1).gz": the number goes
    // before the last extension only.
    const QString candidate = QStringLiteral("%1 (%2)%3").arg(stem).arg(number).arg(extension);
    if (is_free(candidate)) return candidate;
  }
}

DownloadSaver::DownloadSaver(QString downloads_folder, QObject* parent)
    : QObject(parent), downloads_folder_(std::move(downloads_folder)) {}

void DownloadSaver::accept(QWebEngineDownloadRequest* download) {
  QDir().mkpath(downloads_folder_);
  // The page's own name: the engine's proposal may already carry its own "(1)" numbering.
  const QString name =
      free_download_name(downloads_folder_, download->suggestedFileName(), in_progress_);
  in_progress_.insert(name);
  download->setDownloadDirectory(downloads_folder_);
  download->setDownloadFileName(name);
  connect(download, &QWebEngineDownloadRequest::isFinishedChanged, this, [this, download, name] {
    // The name is released on failure as well as success; from here on only a file on disk keeps
    // it taken.
    in_progress_.remove(name);
    if (download->state() == QWebEngineDownloadRequest::DownloadCompleted) {
      emit saved(QDir::toNativeSeparators(QDir(downloads_folder_).filePath(name)));
    } else {
      emit failed(name, download->interruptReasonString());
    }
  });
  download->accept();
}

}  // namespace kerfwise::host
