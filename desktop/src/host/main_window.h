// The one window, "main": the page's web view filling it, and a short notice line that the host
// uses for what happens outside the page (where a download went).
#pragma once

#include <QLabel>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <optional>

#include "host_web_view.h"
#include "window_place.h"

class QWebChannel;
class QWebEngineProfile;
class QWebEngineScript;

namespace kerfwise::host {

inline constexpr int kWindowWidth = 1280;
inline constexpr int kWindowHeight = 820;
inline constexpr int kWindowMinimumWidth = 980;
inline constexpr int kWindowMinimumHeight = 680;

class MainWindow : public QWidget {
  Q_OBJECT

 public:
  MainWindow(QWebEngineProfile& profile, QWebChannel& channel, const QWebEngineScript& bridge);

  HostWebView& view() { return view_; }
  void show_notice(const QString& text);
  // Before the window closes it asks the page for the job document it has not yet handed to
  // the durable copy, and gives it to `keep`.
  void keep_job_before_close(std::function<void(const QString&)> keep);
  // A later start of the program asked for the window: restore it if minimised, raise it and
  // give it the keyboard.
  void bring_to_front();
  // Shows the window where it was when it last closed (`place`, fitted to the screens there
  // are now), or at its first size where the system puts it.
  void show_at(const std::optional<WindowPlace>& place);
  // Where the window is, or was when it closed: its normal place, and whether it is maximised.
  WindowPlace place() const;

 signals:
  void notice_shown(const QString& text);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void place_notice();
  void finish_close();

  HostWebView view_;
  QLabel notice_;
  QTimer notice_timer_;
  std::function<void(const QString&)> keep_job_;
  std::optional<WindowPlace> closed_at_;
  bool close_asked_ = false;
  bool close_ready_ = false;
};

}  // namespace kerfwise::host
