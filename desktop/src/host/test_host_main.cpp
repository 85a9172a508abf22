// kerfwise-test-host: the Kerfwise window for end-to-end tests. Its dialogs are answered from the
// file named by --dialog-answers; stdin and stdout carry the test's commands and the host's
// events. Never shipped.
#include <QString>
#include <cstring>

#include "host_app.h"
#include "main_window.h"
#include "scripted_platform.h"
#include "test_control.h"

int main(int argc, char** argv) {
  QString answers_file;
  kerfwise::host::HostSetup setup;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--dialog-answers") == 0 && i + 1 < argc)
      answers_file = QString::fromLocal8Bit(argv[i + 1]);
    // The same window with an empty page: what start-up is measured against.
    if (std::strcmp(argv[i], "--blank-page") == 0) setup.start_url = QUrl("about:blank");
  }
  setup.make_platform = [answers_file] {
    return std::make_unique<kerfwise::host::ScriptedPlatform>(answers_file);
  };
  setup.on_window = [](kerfwise::host::MainWindow& window) {
    return std::make_unique<kerfwise::host::TestControl>(window);
  };
  return kerfwise::host::run_host(argc, argv, setup);
}
