#include "test_control.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QScreen>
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
  connect(&window_.view(), &HostWebView::context_menu_requested, this,
          [](const QStringList& labels) {
            nlohmann::json items = nlohmann::json::array();
            for (const QString& label : labels) items.push_back(label.toStdString());
            report_test_event({{"event", "context-menu"}, {"items", items}});
            // Closed at once: an open menu would hold the keyboard and the mouse.
            if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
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
  } else if (line == QStringLiteral("focus elsewhere")) {
    focus_elsewhere();
  } else if (line == QStringLiteral("window state")) {
    report_test_event({{"event", "window-state"},
                       {"active", window_.isActiveWindow()},
                       {"visible", window_.isVisible()},
                       {"minimized", window_.isMinimized()}});
  } else if (line == QStringLiteral("window place")) {
    const QRect screen = window_.screen() ? window_.screen()->availableGeometry() : QRect();
    report_test_event({{"event", "window-place"},
                       {"maximized", window_.isMaximized()},
                       {"x", window_.pos().x()},
                       {"y", window_.pos().y()},
                       {"width", window_.width()},
                       {"height", window_.height()},
                       {"screen", {screen.x(), screen.y(), screen.width(), screen.height()}}});
  } else if (line.startsWith(QStringLiteral("window place "))) {
    const QStringList numbers = line.mid(13).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (numbers.size() == 4) {
      window_.showNormal();
      window_.move(numbers[0].toInt(), numbers[1].toInt());
      window_.resize(numbers[2].toInt(), numbers[3].toInt());
    }
    report_test_event({{"event", "window-placed"}});
  } else if (line == QStringLiteral("window maximize")) {
    window_.showMaximized();
    report_test_event({{"event", "window-placed"}});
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
    answered_dialog_["accept"] = dialog_answers_.front().accept;
    report_test_event(answered_dialog_);
    dialog_answers_.pop_front();
    if (dialog_answers_.empty()) dialog_watch_.stop();
    return;
  }
  if (!modal || dialog_answers_.empty()) return;
  answering_ = true;
  answering_dialog_ = modal;
  answered_dialog_ = {{"event", "dialog-answered"}, {"title", modal->windowTitle().toStdString()}};
  if (auto* files = qobject_cast<QFileDialog*>(modal)) {
    answered_dialog_["folder"] =
        QDir::toNativeSeparators(files->directory().absolutePath()).toStdString();
  }
  press(dialog_answers_.front(), modal);
}

// A small window of the program's own takes the keyboard, as another program would.
void TestControl::focus_elsewhere() {
  if (!other_window_) {
    other_window_ = std::make_unique<QWidget>();
    other_window_->setWindowTitle(QStringLiteral("Elsewhere"));
    other_window_->resize(200, 100);
    // Closing the main window still ends the program.
    other_window_->setAttribute(Qt::WA_QuitOnClose, false);
  }
  other_window_->show();
  other_window_->raise();
  other_window_->activateWindow();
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
