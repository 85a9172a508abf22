#include "quit_on_signal.h"

#include <QApplication>
#include <QCoreApplication>
#include <QSocketNotifier>

#ifdef Q_OS_UNIX
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#endif

namespace kerfwise::host {

#ifdef Q_OS_UNIX
namespace {

// Written by the signal handler, read by the event loop: the only safe way out of a handler.
int signal_pipe[2] = {-1, -1};

void on_signal(int) {
  const char byte = 1;
  [[maybe_unused]] const ssize_t written = ::write(signal_pipe[0], &byte, 1);
}

}  // namespace

QuitOnSignal::QuitOnSignal(QObject* parent) : QObject(parent) {
  if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signal_pipe) != 0) return;
  notifier_ = std::make_unique<QSocketNotifier>(signal_pipe[1], QSocketNotifier::Read);
  connect(notifier_.get(), &QSocketNotifier::activated, this, [] {
    char byte = 0;
    [[maybe_unused]] const ssize_t got = ::read(signal_pipe[1], &byte, 1);
    // Closing the window lets it hand over the job it has not yet kept; the event loop then
    // ends as when the user closes it. A second signal ends it at once.
    static bool asked = false;
    if (asked || QApplication::topLevelWidgets().isEmpty()) {
      QCoreApplication::quit();
    } else {
      asked = true;
      QApplication::closeAllWindows();
    }
  });
  struct sigaction action = {};
  action.sa_handler = on_signal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
}

QuitOnSignal::~QuitOnSignal() {
  signal(SIGTERM, SIG_DFL);
  signal(SIGINT, SIG_DFL);
  notifier_.reset();
  for (int& end : signal_pipe) {
    if (end >= 0) ::close(end);
    end = -1;
  }
}
#else
// Windows ends a GUI program by closing its window, which already quits through the event loop.
QuitOnSignal::QuitOnSignal(QObject* parent) : QObject(parent) {}
QuitOnSignal::~QuitOnSignal() = default;
#endif

}  // namespace kerfwise::host
