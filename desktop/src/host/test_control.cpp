#include "test_control.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QSocketNotifier>
#include <nlohmann/json.hpp>
#include <string>

#include "main_window.h"
#include "test_events.h"

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace kerfwise::host {
TestControl::TestControl(MainWindow& window) : window_(window) {
  connect(&window_.view(), &QWebEngineView::loadFinished, this, [](bool ok) {
    report_test_event({{"event", "page-loaded"}, {"ok", ok}});
  });
  connect(&window_, &MainWindow::notice_shown, this, [](const QString& text) {
    report_test_event({{"event", "notice"}, {"text", text.toStdString()}});
  });
  dialog_watch_.setInterval(50);
  connect(&dialog_watch_, &QTimer::timeout, this, &TestControl::answer_open_dialog);
#ifdef Q_OS_UNIX
  stdin_notifier_ = std::make_unique<QSocketNotifier>(STDIN_FILENO, QSocketNotifier::Read);
  connect(stdin_notifier_.get(), &QSocketNotifier::activated, this, &TestControl::read_command);
#endif
}

TestControl::~TestControl() = default;

void TestControl::read_command() {
#ifdef Q_OS_UNIX
  std::string line;
  char byte = 0;
  while (::read(STDIN_FILENO, &byte, 1) == 1 && byte != '\n') line.push_back(byte);
  if (byte != '\n' && line.empty()) {
    stdin_notifier_->setEnabled(false);  // stdin closed
    return;
  }
  run_command(QString::fromStdString(line));
#endif
}

void TestControl::run_command(const QString& line) {
  if (line == QStringLiteral("close")) {
    window_.close();
  } else if (line.startsWith(QStringLiteral("dialog accept"))) {
    dialog_answers_.push_back({true, line.mid(14)});
    dialog_watch_.start();
  } else if (line == QStringLiteral("dialog dismiss")) {
    dialog_answers_.push_back({false, QString()});
    dialog_watch_.start();
  } else {
    report_test_event({{"event", "unknown-command"}, {"line", line.toStdString()}});
  }
}

// Waits for a modal dialog and presses its OK or Cancel, again at each tick until the dialog
// has closed: a file dialog still loading its folder can ignore the first press.
void TestControl::answer_open_dialog() {
  QWidget* modal = QApplication::activeModalWidget();
  if (answering_) {
    if (answering_dialog_ && modal == answering_dialog_) {
      press(dialog_answers_.front(), modal);
      return;
    }
    answering_ = false;
    report_test_event({{"event", "dialog-answered"}, {"accept", dialog_answers_.front().accept}});
    dialog_answers_.pop_front();
    if (dialog_answers_.empty()) dialog_watch_.stop();
    return;
  }
  if (!modal || dialog_answers_.empty()) return;
  answering_ = true;
  answering_dialog_ = modal;
  press(dialog_answers_.front(), modal);
}

void TestControl::press(const DialogAnswer& answer, QWidget* modal) {
  if (auto* input = qobject_cast<QInputDialog*>(modal)) {
    input->setTextValue(answer.text);
  }
  if (auto* files = qobject_cast<QFileDialog*>(modal); files && answer.accept) {
    files->selectFile(answer.text);
    // selectFile leaves the name field alone while it has the focus; type the path there too.
    if (auto* name = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
      name->setText(answer.text);
    }
  }
  if (auto* box = qobject_cast<QMessageBox*>(modal)) {
    for (QAbstractButton* button : box->buttons()) {
      const QMessageBox::ButtonRole role = box->buttonRole(button);
      const bool accepts = role == QMessageBox::AcceptRole || role == QMessageBox::YesRole;
      const bool rejects = role == QMessageBox::RejectRole || role == QMessageBox::NoRole;
      if ((answer.accept && accepts) || (!answer.accept && rejects)) {
        button->click();
        return;
      }
    }
  }
  if (auto* dialog = qobject_cast<QDialog*>(modal)) {
    if (answer.accept)
      dialog->accept();
    else
      dialog->reject();
  }
}

}  // namespace kerfwise::host
