// The loopback host's services on Windows: the window in Microsoft Edge (or Chrome) in
// application mode, dialogs owned by it, a named mutex as the lock, console control events as
// the stop. The work is done by the Windows services in desktop/src/windows.
#include <windows.h>
// windows.h first: shellapi.h needs its types.
#include <shellapi.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <string_view>
#include <vector>

#include "host_services.h"
#include "windows/browser_process.h"
#include "windows/browser_program.h"
#include "windows/console_output.h"
#include "windows/instance_mutex.h"
#include "windows/known_folder.h"
#include "windows/windows_platform.h"

namespace kerfwise::browser_host {
namespace {

std::atomic<bool> stop_event{false};

std::string utf8_text(std::wstring_view text) {
  if (text.empty()) return {};
  const int length = static_cast<int>(text.size());
  const int needed =
      WideCharToMultiByte(CP_UTF8, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
  std::string narrow(static_cast<std::size_t>(needed > 0 ? needed : 0), '\0');
  if (needed > 0) {
    WideCharToMultiByte(CP_UTF8, 0, text.data(), length, narrow.data(), needed, nullptr, nullptr);
  }
  return narrow;
}

BOOL WINAPI note_console_event(DWORD) {
  stop_event = true;
  // Answered: the main loop ends the run and the process exits by itself.
  return TRUE;
}

class EdgeWindow final : public AppWindow {
 public:
  explicit EdgeWindow(windows::BrowserProcess process) : process_(std::move(process)) {}
  bool running() const override { return process_.running(); }
  void bring_forward() override { process_.bring_forward(); }

 private:
  windows::BrowserProcess process_;
};

class MutexLock final : public InstanceLock {
 public:
  MutexLock() : mutex_(L"Local\\Kerfwise-browser-host") {}
  bool first() const override { return mutex_.first(); }

 private:
  windows::InstanceMutex mutex_;
};

// The --browser option, else Edge, else Chrome.
Expected<windows::BrowserProgram> browser_program(
    const std::optional<std::filesystem::path>& browser) {
  if (browser) return windows::BrowserProgram{*browser, utf8_text(browser->filename().native())};
  if (auto found = windows::find_app_browser()) return *found;
  return fail("Neither Microsoft Edge nor Google Chrome was found");
}

class WindowsServices final : public HostServices {
 public:
  void attach_console() override { windows::attach_parent_console(); }
  void watch_stop_requests() override { SetConsoleCtrlHandler(note_console_event, TRUE); }
  bool stop_requested() const override { return stop_event; }

  std::unique_ptr<Platform> make_platform() override {
    auto platform = std::make_unique<windows::WindowsPlatform>();
    platform_ = platform.get();
    return platform;
  }
  std::unique_ptr<InstanceLock> claim_instance(const std::filesystem::path&) override {
    return std::make_unique<MutexLock>();
  }

  Expected<std::unique_ptr<AppWindow>> open_app_window(
      const std::string& url, const std::filesystem::path& profile_folder,
      const std::optional<std::filesystem::path>& browser) override {
    const auto program = browser_program(browser);
    if (!program) return fail(program.error());
    auto process = windows::BrowserProcess::start_app_window(*program, url, profile_folder);
    if (!process) return fail(process.error());
    // Dialogs come up in front of the window the page is in.
    if (platform_) platform_->set_owner_process(process->process_id());
    return std::unique_ptr<AppWindow>(std::make_unique<EdgeWindow>(std::move(*process)));
  }

  std::optional<std::string> open_in_default_browser(const std::string& url) override {
    return windows::open_in_default_browser(url);
  }

  std::optional<std::string> run_headless_browser(
      const std::optional<std::filesystem::path>& browser,
      const std::vector<std::string>& arguments, std::chrono::milliseconds timeout) override {
    const auto program = browser_program(browser);
    if (!program) return program.error();
    return windows::run_headless(*program, arguments, timeout);
  }

  std::filesystem::path downloads_folder() override {
    return windows::known_folder(FOLDERID_Downloads);
  }

  // Windows lets only the program the user just started take the front: this start passes
  // that right to the running one, which then brings its window forward.
  void allow_handover() override { windows::allow_foreground_handover(); }

 private:
  // Made by make_platform and owned by the caller, which keeps it for the whole run.
  windows::WindowsPlatform* platform_ = nullptr;
};

}  // namespace

std::unique_ptr<HostServices> make_host_services() { return std::make_unique<WindowsServices>(); }

std::vector<std::string> program_arguments(int argc, char** argv) {
  int count = 0;
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (!wide) return std::vector<std::string>(argv + std::min(argc, 1), argv + argc);
  std::vector<std::string> arguments;
  for (int i = 1; i < count; ++i) arguments.push_back(utf8_text(wide[i]));
  LocalFree(wide);
  return arguments;
}

}  // namespace kerfwise::browser_host
