// The browser window that shows the page: a Chromium browser started in application mode
// (no address bar, no tabs, its own taskbar entry) with a profile folder of its own.
#pragma once

#include <windows.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/expected.h"
#include "windows/browser_program.h"
#include "windows/unique_handle.h"

namespace kerfwise::windows {

class BrowserProcess {
 public:
  // Starts `program` showing `url` as an application window. The browser and every process it
  // starts run in a job that ends with this object, so the window never outlives the program
  // that serves it; while it is open it ends only when the user closes it. The profile folder
  // of its own keeps it from handing the window to a browser the user already has open, whose
  // end we could not see.
  static kerfwise::Expected<BrowserProcess> start_app_window(
      const BrowserProgram& program, const std::string& url,
      const std::filesystem::path& profile_folder);

  BrowserProcess(BrowserProcess&&) noexcept = default;
  BrowserProcess& operator=(BrowserProcess&&) noexcept = default;
  BrowserProcess(const BrowserProcess&) = delete;
  BrowserProcess& operator=(const BrowserProcess&) = delete;
  // Ends whatever is left of the browser.
  ~BrowserProcess() = default;

  // True while any process of the browser is still running: once the user has closed the
  // window, the browser ends and this turns false.
  bool running() const;

  // Brings the browser's window to the front (restoring it if minimised).
  void bring_forward();

  // The browser's visible top-level window, or null while it has none (yet).
  HWND window() const;

  // The process started, whose window the page is in.
  DWORD process_id() const { return process_id_; }

 private:
  BrowserProcess(UniqueHandle job, UniqueHandle process, DWORD process_id);

  // Declared first, closed last: closing the job ends the processes in it.
  UniqueHandle job_;
  UniqueHandle process_;
  DWORD process_id_ = 0;
};

// The command line that start_app_window runs, for the tests.
std::wstring app_window_command_line(const BrowserProgram& program, const std::string& url,
                                     const std::filesystem::path& profile_folder);

// The command line that run_headless runs: the program, then each argument quoted.
std::wstring headless_command_line(const BrowserProgram& program,
                                   const std::vector<std::string>& arguments);

// Runs `program` with `arguments` (UTF-8) without a window, in a job that ends with it, so
// nothing it starts outlives the wait; waits at most `timeout`, then ends it. Answers an error
// text naming the browser, or nullopt once it ended by itself.
std::optional<std::string> run_headless(const BrowserProgram& program,
                                        const std::vector<std::string>& arguments,
                                        std::chrono::milliseconds timeout);

// Called by a second start just before it hands over to the running one: Windows lets only
// the program the user just started take the front, and this passes that right on, so the
// running one can bring its window forward.
void allow_foreground_handover();

// Opens `url` in the user's default browser. Answers the system's error text, or nullopt.
std::optional<std::string> open_in_default_browser(const std::string& url);

}  // namespace kerfwise::windows
