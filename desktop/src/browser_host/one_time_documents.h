// Documents the host serves once, each at an address of its own that nobody can guess: the
// print view's markup for the headless browser that prints it, and for nothing else.
#pragma once

#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "core/expected.h"

namespace kerfwise::browser_host {

// The path under which every one-time document is served.
inline constexpr char kOneTimePathPrefix[] = "/kerfwise/print/";

class OneTimeDocuments {
 public:
  using Clock = std::chrono::steady_clock;

  // The server's own origin (http://127.0.0.1:PORT), known once it has bound its port.
  void set_origin(std::string origin);
  // Offers `html` until it is taken or `lifetime` has passed; answers its full address.
  Expected<std::string> offer(std::string html, Clock::duration lifetime);
  // The document served at `path`, which is offered no more; nullopt when it is unknown,
  // already taken or expired.
  std::optional<std::string> take(std::string_view path);
  // Stops offering the document at `address` if it is still offered.
  void withdraw(std::string_view address);

 private:
  struct Offered {
    std::string html;
    Clock::time_point expires;
  };
  void drop_expired();

  std::mutex mutex_;
  std::string origin_;
  std::map<std::string, Offered, std::less<>> offered_;  // by path
};

}  // namespace kerfwise::browser_host
