// What the loopback host's main needs from the operating system beyond the engine's Platform:
// the browser window, the one-per-user lock, the console and the stop request. Linux
// (linux_services.cpp) serves it with POSIX calls and Chromium from PATH, Windows
// (windows_services.cpp) with the Windows services beside the other platform implementations.
#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/expected.h"
#include "core/platform.h"

namespace kerfwise::browser_host {

// A browser started with the page as an application window.
class AppWindow {
 public:
  virtual ~AppWindow() = default;
  // False once the started browser process has ended.
  virtual bool running() const = 0;
  virtual void bring_forward() = 0;
};

// Held for the life of the process; the first start of this user's session holds it.
class InstanceLock {
 public:
  virtual ~InstanceLock() = default;
  virtual bool first() const = 0;
};

class HostServices {
 public:
  virtual ~HostServices() = default;

  // Before anything is written: a program started from a console writes there.
  virtual void attach_console() = 0;
  // From then on, Ctrl+C, a console closing or a termination request set stop_requested().
  virtual void watch_stop_requests() = 0;
  virtual bool stop_requested() const = 0;

  virtual std::unique_ptr<Platform> make_platform() = 0;
  virtual std::unique_ptr<InstanceLock> claim_instance(
      const std::filesystem::path& data_folder) = 0;

  // Opens `url` in an application-mode window with a profile folder of its own; `browser`
  // replaces the usual choice of program. A failure is the reason; no browser found is one.
  virtual Expected<std::unique_ptr<AppWindow>> open_app_window(
      const std::string& url, const std::filesystem::path& profile_folder,
      const std::optional<std::filesystem::path>& browser) = 0;
  // The page as an ordinary tab of the default browser. Answers an error text or nullopt.
  virtual std::optional<std::string> open_in_default_browser(const std::string& url) = 0;

  // Runs the browser (`browser`, else the one the window uses) without a window, with
  // `arguments` after its program, and waits for it to end, at most `timeout`: then it is
  // ended. Answers an error text naming the browser, or nullopt once it ended by itself.
  virtual std::optional<std::string> run_headless_browser(
      const std::optional<std::filesystem::path>& browser,
      const std::vector<std::string>& arguments, std::chrono::milliseconds timeout) = 0;
  // Where a PDF goes when no output folder is set; empty when unknown.
  virtual std::filesystem::path downloads_folder() = 0;
  // Called by a later start just before it asks the running one for its window.
  virtual void allow_handover() = 0;
};

std::unique_ptr<HostServices> make_host_services();

// The program's arguments after its name, as UTF-8 (Windows gives them as UTF-16, so a path
// in any script arrives whole).
std::vector<std::string> program_arguments(int argc, char** argv);

}  // namespace kerfwise::browser_host
