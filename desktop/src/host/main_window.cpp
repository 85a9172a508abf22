#include "main_window.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWebChannel>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>

#include "core/app_identity.h"

namespace kerfwise::host {
namespace {

constexpr int kNoticeMillis = 6000;
constexpr int kNoticeMargin = 12;
// A page that does not answer in this time does not keep the window open.
constexpr int kCloseWaitMillis = 3000;
// Answers the job text the page has not yet handed over, or null; see src/app/durable-copy.js.
constexpr char kUnkeptJobScript[] =
    "typeof globalThis.kerfwiseUnkeptJob === 'function' ? globalThis.kerfwiseUnkeptJob() : null";

}  // namespace

MainWindow::MainWindow(QWebEngineProfile& profile, QWebChannel& channel,
                       const QWebEngineScript& bridge)
    : view_(profile, this), notice_(this) {
  setWindowTitle(QString::fromUtf8(kProductName.data(), kProductName.size()));
  setObjectName(QStringLiteral("main"));
  resize(kWindowWidth, kWindowHeight);
  setMinimumSize(kWindowMinimumWidth, kWindowMinimumHeight);

  view_.setGeometry(rect());

  QWebEnginePage* page = view_.page();
  page->setWebChannel(&channel);
  page->scripts().insert(bridge);
  QWebEngineSettings* settings = page->settings();
  // The cut-list grid copies and pastes cells through the clipboard.
  settings->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, true);
  settings->setAttribute(QWebEngineSettings::JavascriptCanPaste, true);
  settings->setAttribute(QWebEngineSettings::LocalStorageEnabled, true);

  notice_.setObjectName(QStringLiteral("hostNotice"));
  notice_.setStyleSheet(
      QStringLiteral("QLabel { background: rgba(32, 38, 46, 230); color: white; padding: 8px 12px;"
                     " border-radius: 6px; }"));
  notice_.setTextInteractionFlags(Qt::TextSelectableByMouse);
  notice_.hide();
  notice_timer_.setSingleShot(true);
  connect(&notice_timer_, &QTimer::timeout, &notice_, &QWidget::hide);
}

void MainWindow::show_notice(const QString& text) {
  notice_.setText(text);
  notice_.adjustSize();
  place_notice();
  notice_.show();
  notice_.raise();
  notice_timer_.start(kNoticeMillis);
  emit notice_shown(text);
}

void MainWindow::keep_job_before_close(std::function<void(const QString&)> keep) {
  keep_job_ = std::move(keep);
}

void MainWindow::closeEvent(QCloseEvent* event) {
  if (close_ready_ || !keep_job_) {
    closed_at_ = place();
    QWidget::closeEvent(event);
    return;
  }
  event->ignore();
  if (close_asked_) return;
  close_asked_ = true;
  QTimer::singleShot(kCloseWaitMillis, this, &MainWindow::finish_close);
  view_.page()->runJavaScript(QString::fromLatin1(kUnkeptJobScript), [this](const QVariant& text) {
    if (text.typeId() == QMetaType::QString) keep_job_(text.toString());
    finish_close();
  });
}

void MainWindow::finish_close() {
  if (close_ready_) return;
  close_ready_ = true;
  close();
}

void MainWindow::bring_to_front() {
  setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
  show();
  raise();
  activateWindow();
  view_.setFocus(Qt::ActiveWindowFocusReason);
}

void MainWindow::show_at(const std::optional<WindowPlace>& place) {
  if (!place) {
    show();
    return;
  }
  QList<QRect> screens;
  if (const QScreen* primary = QGuiApplication::primaryScreen())
    screens.push_back(primary->availableGeometry());
  for (const QScreen* screen : QGuiApplication::screens()) {
    if (screen != QGuiApplication::primaryScreen()) screens.push_back(screen->availableGeometry());
  }
  const WindowPlace fitted = fit_to_screens(*place, screens, minimumSize());
  move(fitted.position);
  resize(fitted.size);
  if (fitted.maximized)
    showMaximized();
  else
    show();
}

WindowPlace MainWindow::place() const {
  if (closed_at_) return *closed_at_;
  const Qt::WindowStates state = windowState();
  const bool normal = !(state & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen));
  // The normal place of a maximised window is known by its inner area only; the frame around
  // it is as thick as the one around the window now.
  const QRect inner = normal || normalGeometry().isEmpty() ? geometry() : normalGeometry();
  const QPoint frame = geometry().topLeft() - frameGeometry().topLeft();
  return {normal ? pos() : inner.topLeft() - frame, inner.size(),
          state.testFlag(Qt::WindowMaximized)};
}

void MainWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  view_.setGeometry(rect());
  place_notice();
}

void MainWindow::place_notice() {
  // Bottom left: the page's own notices use the bottom right.
  const int width = std::min(notice_.sizeHint().width(), this->width() - 2 * kNoticeMargin);
  notice_.resize(width, notice_.sizeHint().height());
  notice_.move(kNoticeMargin, height() - notice_.height() - kNoticeMargin);
}

}  // namespace kerfwise::host
