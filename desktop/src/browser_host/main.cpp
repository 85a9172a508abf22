// Kerfwise in the browser: serves the page and the command table on 127.0.0.1 and opens the
// page in an application window of a Chromium-based browser; ends when that window closes.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "core/app_identity.h"
#include "core/version_text.h"
#include "headless_printer.h"
#include "host_options.h"
#include "host_services.h"
#include "instance_file.h"
#include "loopback_key.h"
#include "loopback_server.h"
#include "one_time_documents.h"
#include "scripted_dialogs.h"

namespace kerfwise::browser_host {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// The page pings every few seconds; a window whose browser process is gone (or one the host
// could not watch) is taken as closed once the page has been silent this long. A hidden page's
// timers may run only once a minute, hence the long wait without a process to watch.
constexpr auto kSilenceAfterWindowEnded = 5s;
constexpr auto kSilenceWithoutWindow = 180s;
// A later start may find the lock taken before the address is written.
constexpr auto kAddressWait = 10s;

int print_out(const std::string& text) {
  std::fputs(text.c_str(), stdout);
  return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
}

int print_error(const std::string& text) {
  std::fprintf(stderr, "%s: %s\n", KERFWISE_PROGRAM_NAME, text.c_str());
  std::fflush(stderr);
  return 1;
}

std::optional<std::string> wait_for_address(const std::filesystem::path& data_folder) {
  const auto until = Clock::now() + kAddressWait;
  while (true) {
    if (auto address = read_instance_address(data_folder)) return address;
    if (Clock::now() >= until) return std::nullopt;
    std::this_thread::sleep_for(100ms);
  }
}

// Another start of this user runs: hand over to it and end.
int hand_over(HostServices& services, const std::filesystem::path& data_folder, bool no_browser) {
  const auto address = wait_for_address(data_folder);
  if (!address) return print_error("Kerfwise is already running but left no address.");
  if (no_browser) return print_out("Kerfwise is at " + *address + "\n");
  services.allow_handover();
  if (const auto failure = ask_for_window(*address)) {
    return print_error("Kerfwise is already running, but " + *failure + ".");
  }
  return 0;
}

struct Signals {
  std::atomic<Clock::rep> last_seen{Clock::now().time_since_epoch().count()};
  std::atomic<bool> window_wanted{false};

  Clock::duration silence() const {
    return Clock::now() - Clock::time_point(Clock::duration(last_seen.load()));
  }
};

class Run {
 public:
  Run(HostServices& services, const HostOptions& options, std::filesystem::path data_folder)
      : services_(services), options_(options), data_folder_(std::move(data_folder)) {}

  // Opens the window, or the default browser's tab when no app-mode browser is found.
  void open_window(const std::string& address) {
    auto window =
        services_.open_app_window(address, data_folder_ / "browser-profile", options_.browser);
    if (window) {
      window_ = std::move(*window);
      return;
    }
    window_.reset();
    std::fprintf(stderr, "%s: %s; the page opens in the default browser, as an ordinary tab.\n",
                 KERFWISE_PROGRAM_NAME, window.error().c_str());
    if (const auto failure = services_.open_in_default_browser(address)) {
      print_error("The page could not be opened: " + *failure + ". Open " + address);
    }
  }

  // Serves until a stop request, or until the window has closed.
  void serve(const std::string& address, Signals& signals) {
    bool window_ended = false;
    while (!services_.stop_requested()) {
      std::this_thread::sleep_for(100ms);
      if (signals.window_wanted.exchange(false)) {
        if (options_.no_browser) {
          // No window of its own: the address is shown again for the user to open.
          print_out("Kerfwise is at " + address + "\n");
        } else if (window_ && window_->running()) {
          window_->bring_forward();
        } else {
          open_window(address);
          window_ended = false;
          signals.last_seen = Clock::now().time_since_epoch().count();
        }
      }
      if (options_.no_browser) continue;
      if (window_ && window_->running()) continue;
      if (window_) window_ended = true;
      const auto allowed = window_ended ? kSilenceAfterWindowEnded : kSilenceWithoutWindow;
      if (signals.silence() > allowed) break;
    }
  }

 private:
  HostServices& services_;
  const HostOptions& options_;
  std::filesystem::path data_folder_;
  std::unique_ptr<AppWindow> window_;
};

int run(const HostOptions& options) {
  const std::unique_ptr<HostServices> services = make_host_services();
  std::unique_ptr<Platform> platform = services->make_platform();
  if (options.dialog_answers) {
    platform = std::make_unique<ScriptedDialogs>(std::move(platform), *options.dialog_answers);
  }
  const std::filesystem::path data_folder = platform->app_data_folder();
  if (data_folder.empty()) return print_error("the per-user data folder is unknown");
  std::error_code error;
  std::filesystem::create_directories(data_folder, error);
  if (error) return print_error("the per-user data folder cannot be made: " + error.message());

  // Decided before anything is served: the running host owns the durable job copy.
  const std::unique_ptr<InstanceLock> lock = services->claim_instance(data_folder);
  if (!lock->first()) return hand_over(*services, data_folder, options.no_browser);

  auto key = new_loopback_key();
  if (!key) return print_error(key.error());
  Signals signals;
  ServerEvents events;
  events.page_seen = [&signals] { signals.last_seen = Clock::now().time_since_epoch().count(); };
  events.window_wanted = [&signals] { signals.window_wanted = true; };
  services->watch_stop_requests();
  OneTimeDocuments print_documents;
  HeadlessPrinter printer(*services, print_documents,
                          PrintSettings{options.browser, data_folder / "printing",
                                        services->downloads_folder(), options.print_timeout});
  OwnCommands own_commands;
  own_commands.emplace("print_labels_to_pdf",
                       [&printer](std::string_view args_json) { return printer.serve(args_json); });
  auto server = LoopbackServer::start(*platform, std::move(*key), std::move(events),
                                      std::move(own_commands), &print_documents);
  if (!server) return print_error(server.error());
  const std::string address = (*server)->address();
  if (const auto failure = write_instance_address(data_folder, address)) {
    print_error("a later start will not find this one: " + *failure);
  }

  Run run(*services, options, data_folder);
  if (options.no_browser) {
    print_out("Kerfwise is at " + address + "\n");
  } else {
    run.open_window(address);
  }
  run.serve(address, signals);
  remove_instance_address(data_folder, address);
  (*server)->stop();
  return 0;
}

}  // namespace
}  // namespace kerfwise::browser_host

int main(int argc, char** argv) {
  using namespace kerfwise::browser_host;
  // The console first: --help and --version from a Windows console must be seen there.
  make_host_services()->attach_console();
  const auto options = parse_host_options(program_arguments(argc, argv));
  if (!options) {
    print_error(options.error());
    std::fprintf(stderr, "Try '%s --help' for more information.\n", KERFWISE_PROGRAM_NAME);
    return 2;
  }
  if (options->help) return print_out(host_usage(KERFWISE_PROGRAM_NAME));
  if (options->version) return print_out(kerfwise::version_text(KERFWISE_PROGRAM_NAME));
  return run(*options);
}
