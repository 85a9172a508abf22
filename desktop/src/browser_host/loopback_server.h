// The loopback host: serves the page built into the program and the command table on
// 127.0.0.1 and a free port, to the page that holds this start's key.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/expected.h"
#include "core/platform.h"
#include "one_time_documents.h"
#include "request_checks.h"

namespace kerfwise::browser_host {

// Called on the server's threads; they must only note what happened.
struct ServerEvents {
  std::function<void()> page_seen;      // the page's keyed ping arrived
  std::function<void()> window_wanted;  // a later start asked for the window
};

class LoopbackServer {
 public:
  // Binds 127.0.0.1 on a port the system chooses and serves from then on: the page, the
  // command table with `own_commands` ahead of it, and the documents offered in `documents`.
  // `platform` and `documents` must outlive the server.
  static Expected<std::unique_ptr<LoopbackServer>> start(Platform& platform, std::string key,
                                                         ServerEvents events,
                                                         OwnCommands own_commands = {},
                                                         OneTimeDocuments* documents = nullptr);
  ~LoopbackServer();
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  int port() const;
  // The page's address with the key in its fragment: http://127.0.0.1:PORT/#key=KEY
  std::string address() const;
  // Ends serving; the port is closed when this returns.
  void stop();

  struct State;

 private:
  explicit LoopbackServer(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

// The parts of an address this host printed.
struct HostAddress {
  int port = 0;
  std::string key;
};
std::optional<HostAddress> parse_host_address(const std::string& address);

// Asks the host at `address` for its window (a later start handing over). Answers an error
// text, or nullopt once the running host has taken the request.
std::optional<std::string> ask_for_window(const std::string& address);

}  // namespace kerfwise::browser_host
