#include "host_web_page.h"

#include <QInputDialog>
#include <QMessageBox>
#include <QWebEngineView>

#include "core/app_identity.h"
#include "job_files_folder.h"

namespace kerfwise::host {
namespace {

QString dialog_title() {
  return QString::fromUtf8(kProductName.data(), static_cast<qsizetype>(kProductName.size()));
}

}  // namespace

HostWebPage::HostWebPage(QWebEngineProfile* profile, QObject* parent)
    : QWebEnginePage(profile, parent) {}

void HostWebPage::javaScriptAlert(const QUrl&, const QString& message) {
  QMessageBox::information(QWebEngineView::forPage(this), dialog_title(), message);
}

bool HostWebPage::javaScriptConfirm(const QUrl&, const QString& message) {
  return QMessageBox::question(QWebEngineView::forPage(this), dialog_title(), message,
                               QMessageBox::Ok | QMessageBox::Cancel,
                               QMessageBox::Ok) == QMessageBox::Ok;
}

bool HostWebPage::javaScriptPrompt(const QUrl&, const QString& message,
                                   const QString& default_value, QString* result) {
  bool accepted = false;
  const QString text = QInputDialog::getText(QWebEngineView::forPage(this), dialog_title(), message,
                                             QLineEdit::Normal, default_value, &accepted);
  if (accepted && result) *result = text;
  return accepted;
}

QStringList HostWebPage::chooseFiles(FileSelectionMode mode, const QStringList& old_files,
                                     const QStringList& accepted_mime_types) {
  // For one file the engine's dialog starts where its first "old file" points.
  if (mode != FileSelectOpen || !(old_files.isEmpty() || old_files.first().isEmpty())) {
    return QWebEnginePage::chooseFiles(mode, old_files, accepted_mime_types);
  }
  // The place is read from the durable copy the page keeps through the bridge, not asked of the
  // page: the engine is inside the page's request here, and an answer from the page could wait
  // behind it for as long as the dialog would. The copy trails the page by at most a moment.
  const QString snapshot = job_snapshot_ ? job_snapshot_() : QString();
  return QWebEnginePage::chooseFiles(mode, {job_files_folder(job_place_from_snapshot(snapshot))},
                                     accepted_mime_types);
}

}  // namespace kerfwise::host
