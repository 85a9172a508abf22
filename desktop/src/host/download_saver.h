// Web-view downloads go into the user's Downloads folder under the suggested name; an existing
// file is never replaced: the browser's "name (1).ext" rule picks the next free name.
#pragma once

#include <QObject>
#include <QSet>
#include <QString>

class QWebEngineDownloadRequest;

namespace kerfwise::host {

// The first of "name.ext", "name (1).ext", "name (2).ext", ... that is neither an existing file
// in `folder` nor in `taken`.
QString free_download_name(const QString& folder, const QString& suggested_name,
                           const QSet<QString>& taken);

class DownloadSaver : public QObject {
  Q_OBJECT

 public:
  explicit DownloadSaver(QString downloads_folder, QObject* parent = nullptr);

  void accept(QWebEngineDownloadRequest* download);

 signals:
  // `path` is the saved file's full path (native separators).
  void saved(const QString& path);
  void failed(const QString& file_name, const QString& reason);

 private:
  QString downloads_folder_;
  QSet<QString> in_progress_;  // names chosen for downloads that have not finished writing
};

}  // namespace kerfwise::host
