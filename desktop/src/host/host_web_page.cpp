#include "host_web_page.h"

#include <QEventLoop>
#include <QInputDialog>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QWebEngineScript>
#include <QWebEngineView>
#include <memory>

#include "core/app_identity.h"
#include "job_files_folder.h"

namespace kerfwise::host {
namespace {

// The page keeps its whole job document under this key after every change.
constexpr char kReadJobStore[] = "localStorage.getItem('kerfwise-v07')";
// The page asked for the chooser, so it answers as soon as its running work is done; but on a
// busy machine that work, and the bridge commands this thread serves meanwhile (the durable
// copy is flushed to disk), can take seconds. Giving up early would open the dialog in the
// home folder, so only a page that has stopped answering at all is given up on.
constexpr int kStoreReadMillis = 15000;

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
  return QWebEnginePage::chooseFiles(mode, {job_files_folder()}, accepted_mime_types);
}

QString HostWebPage::job_files_folder() {
  // The answer may come after the wait has given up, so it lands in shared state.
  struct Read {
    QString text;
    bool done = false;
    QPointer<QEventLoop> loop;
  };
  const auto read = std::make_shared<Read>();
  QEventLoop loop;
  read->loop = &loop;
  runJavaScript(QString::fromLatin1(kReadJobStore), QWebEngineScript::MainWorld,
                [read](const QVariant& value) {
                  read->text = value.toString();
                  read->done = true;
                  if (read->loop) read->loop->quit();
                });
  if (!read->done) {
    QTimer::singleShot(kStoreReadMillis, &loop, &QEventLoop::quit);
    // A page that goes away will not answer.
    connect(this, &QWebEnginePage::renderProcessTerminated, &loop, &QEventLoop::quit);
    connect(this, &QWebEnginePage::loadStarted, &loop, &QEventLoop::quit);
    loop.exec();
  }
  return kerfwise::host::job_files_folder(job_place_from_store(read->text));
}

}  // namespace kerfwise::host
