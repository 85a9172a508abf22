// Test host only: lines on stdin steer the window, and the page's load and the host's notices
// are reported on stdout as JSON lines. Commands:
//   close                  closes the window as its close button does
//   dialog accept [TEXT]   answers the next modal dialog with OK: TEXT is a prompt's answer or
//                          the path chosen in the page's file chooser
//   dialog dismiss         answers the next modal dialog with Cancel
//   focus elsewhere        gives the keyboard to another window of the program
//   window state           reports whether the window is active, visible and minimised
//   window place           reports whether the window is maximised, its place (frame position,
//                          inner size) and its screen's available area
//   window place X Y W H   puts the window's frame at X, Y with an inner size of W by H
//   window maximize        maximises the window
// Each answered dialog is reported with its title (and a file dialog with its folder); each
// right-click with the labels of the menu shown, after which the menu is closed.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <deque>
#include <memory>
#include <nlohmann/json.hpp>

class QSocketNotifier;
class QWidget;

namespace kerfwise::host {

class MainWindow;

class TestControl : public QObject {
  Q_OBJECT

 public:
  explicit TestControl(MainWindow& window);
  ~TestControl() override;

 private:
  struct DialogAnswer {
    bool accept;
    QString text;
  };

  void read_command();
  void run_command(const QString& line);
  void answer_open_dialog();
  void press(const DialogAnswer& answer, QWidget* modal);
  void focus_elsewhere();

  MainWindow& window_;
  std::unique_ptr<QSocketNotifier> stdin_notifier_;
  std::deque<DialogAnswer> dialog_answers_;
  bool answering_ = false;              // a dialog has been pressed and has not closed yet
  QPointer<QWidget> answering_dialog_;  // that dialog (null once it is deleted)
  QTimer dialog_watch_;
  nlohmann::json answered_dialog_;  // what the dialog being answered showed
  std::unique_ptr<QWidget> other_window_;
};

}  // namespace kerfwise::host
