// Start-up, run and end of the desktop window, shared by the shipped program and the test host.
#pragma once

#include <QObject>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

#include "qt_platform.h"

namespace kerfwise::host {

class MainWindow;

struct HostSetup {
  // Called once QApplication exists: the platform that answers the commands' dialogs.
  std::function<std::unique_ptr<QtPlatform>()> make_platform;
  // Called once the window exists, before the event loop runs (the test host hooks in here);
  // what it answers lives as long as the window.
  std::function<std::unique_ptr<QObject>(MainWindow&)> on_window;
  // Shown instead of the page when set: the start-up benchmark measures the same window and
  // engine set-up with an empty page.
  std::optional<QUrl> start_url;
};

// Runs the window until it closes (or SIGTERM/SIGINT); answers the process exit code. Any
// failure of the shell is reported as "error while running Kerfwise".
int run_host(int argc, char** argv, const HostSetup& setup);

// The text shown when the shell cannot start or fails.
inline constexpr char kShellFailureText[] = "error while running Kerfwise";

}  // namespace kerfwise::host
