// The loopback host's services on Linux (and other POSIX systems): Chromium from PATH as the
// window, an flock on a file in the data folder as the lock, SIGINT and SIGTERM as the stop.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "core/app_identity.h"
#include "core/files/start_file_manager.h"
#include "core/platform_without_dialogs.h"
#include "host_services.h"

extern char** environ;

namespace kerfwise::browser_host {
namespace {

volatile std::sig_atomic_t stop_signal = 0;

extern "C" void note_stop_signal(int) { stop_signal = 1; }

// Dialogs need a person; without scripted answers they are cancelled (the Qt window is the
// Linux program for people).
class PosixPlatform final : public PlatformWithoutDialogs {
 public:
  std::optional<std::string> open_file_manager(const std::filesystem::path& folder) override {
    return start_file_manager(folder);
  }
  std::filesystem::path app_data_folder() override { return default_app_data_folder(); }
  std::int64_t now_millis() override {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
  }
};

class FileLock final : public InstanceLock {
 public:
  explicit FileLock(const std::filesystem::path& path)
      : fd_(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)) {
    first_ = fd_ >= 0 && ::flock(fd_, LOCK_EX | LOCK_NB) == 0;
  }
  ~FileLock() override {
    if (fd_ >= 0) ::close(fd_);
  }
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  bool first() const override { return first_; }

 private:
  int fd_;
  bool first_ = false;
};

Expected<pid_t> spawn(const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int error = ::posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ);
  if (error != 0) return fail(arguments[0] + ": " + std::strerror(error));
  return pid;
}

// A browser that works in the background: in a process group of its own, so that it and every
// process it starts can be ended together, and quiet, so the host's output stays its own.
Expected<pid_t> spawn_quiet_group(const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  ::posix_spawn_file_actions_init(&actions);
  ::posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  ::posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  ::posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  ::posix_spawnattr_init(&attributes);
  ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  ::posix_spawnattr_setpgroup(&attributes, 0);
  pid_t pid = 0;
  const int error = ::posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), environ);
  ::posix_spawnattr_destroy(&attributes);
  ::posix_spawn_file_actions_destroy(&actions);
  if (error != 0) return fail(std::string(std::strerror(error)));
  return pid;
}

// Waits for `pid` until `until`; true when it ended.
bool wait_until(pid_t pid, std::chrono::steady_clock::time_point until) {
  while (true) {
    if (::waitpid(pid, nullptr, WNOHANG) == pid) return true;
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

class ChildWindow final : public AppWindow {
 public:
  explicit ChildWindow(pid_t pid) : pid_(pid) {}
  // The window never outlives the host: a host that ends for another reason closes it.
  ~ChildWindow() override {
    if (!running()) return;
    ::kill(pid_, SIGTERM);
    for (int i = 0; i < 50 && running(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (running()) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  ChildWindow(const ChildWindow&) = delete;
  ChildWindow& operator=(const ChildWindow&) = delete;

  bool running() const override {
    if (ended_) return false;
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) ended_ = true;
    return !ended_;
  }
  // X11 and Wayland give a program no portable way to raise another's window.
  void bring_forward() override {}

 private:
  pid_t pid_;
  mutable bool ended_ = false;
};

class PosixServices final : public HostServices {
 public:
  void attach_console() override {}
  void watch_stop_requests() override {
    struct sigaction action {};
    action.sa_handler = note_stop_signal;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGHUP, &action, nullptr);
  }
  bool stop_requested() const override { return stop_signal != 0; }

  std::unique_ptr<Platform> make_platform() override { return std::make_unique<PosixPlatform>(); }
  std::unique_ptr<InstanceLock> claim_instance(const std::filesystem::path& data_folder) override {
    return std::make_unique<FileLock>(data_folder / "browser-host.lock");
  }

  Expected<std::unique_ptr<AppWindow>> open_app_window(
      const std::string& url, const std::filesystem::path& profile_folder,
      const std::optional<std::filesystem::path>& browser) override {
    const std::string program = browser ? browser->string() : std::string("chromium");
    auto pid = spawn({program, "--app=" + url, "--user-data-dir=" + profile_folder.string(),
                      "--no-first-run", "--no-default-browser-check"});
    if (!pid) return fail(pid.error());
    return std::unique_ptr<AppWindow>(std::make_unique<ChildWindow>(*pid));
  }

  std::optional<std::string> open_in_default_browser(const std::string& url) override {
    auto pid = spawn({"xdg-open", url});
    if (!pid) return pid.error();
    ::waitpid(*pid, nullptr, 0);
    return std::nullopt;
  }

  std::optional<std::string> run_headless_browser(
      const std::optional<std::filesystem::path>& browser,
      const std::vector<std::string>& arguments, std::chrono::milliseconds timeout) override {
    const std::string program = browser ? browser->string() : std::string("chromium");
    const std::string name = std::filesystem::path(program).filename().string();
    std::vector<std::string> command{program};
    command.insert(command.end(), arguments.begin(), arguments.end());
    const auto pid = spawn_quiet_group(command);
    if (!pid) return name + " could not be started (" + pid.error() + ")";
    const bool ended = wait_until(*pid, std::chrono::steady_clock::now() + timeout);
    if (!ended) {
      ::kill(-*pid, SIGTERM);
      if (!wait_until(*pid, std::chrono::steady_clock::now() + std::chrono::seconds(2))) {
        ::kill(-*pid, SIGKILL);
        ::waitpid(*pid, nullptr, 0);
      }
    }
    // Helpers the browser left behind go with it.
    ::kill(-*pid, SIGKILL);
    if (ended) return std::nullopt;
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(timeout).count();
    return name + " did not finish within " + std::to_string(seconds) +
           (seconds == 1 ? " second" : " seconds");
  }

  std::filesystem::path downloads_folder() override {
    const char* home = std::getenv("HOME");
    if (!home || *home == '\0') return {};
    return std::filesystem::path(home) / "Downloads";
  }

  void allow_handover() override {}
};

}  // namespace

std::unique_ptr<HostServices> make_host_services() { return std::make_unique<PosixServices>(); }

std::vector<std::string> program_arguments(int argc, char** argv) {
  return std::vector<std::string>(argv + std::min(argc, 1), argv + argc);
}

}  // namespace kerfwise::browser_host
