// The page as the window shows it: the page's confirm, prompt and alert come up as the host's
// own dialogs titled with the product name, and the page's file chooser opens where this job's
// files are kept.
#pragma once

#include <QString>
#include <QWebEnginePage>
#include <functional>
#include <utility>

namespace kerfwise::host {

class HostWebPage : public QWebEnginePage {
  Q_OBJECT

 public:
  explicit HostWebPage(QWebEngineProfile* profile, QObject* parent = nullptr);

  // Answers the durable copy of the page's job document, or an empty text when there is none.
  using JobSnapshotSource = std::function<QString()>;
  void set_job_snapshot_source(JobSnapshotSource source) { job_snapshot_ = std::move(source); }

 protected:
  void javaScriptAlert(const QUrl& origin, const QString& message) override;
  bool javaScriptConfirm(const QUrl& origin, const QString& message) override;
  bool javaScriptPrompt(const QUrl& origin, const QString& message, const QString& default_value,
                        QString* result) override;
  QStringList chooseFiles(FileSelectionMode mode, const QStringList& old_files,
                          const QStringList& accepted_mime_types) override;

 private:
  JobSnapshotSource job_snapshot_;
};

}  // namespace kerfwise::host
