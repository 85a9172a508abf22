#include "loopback_server.h"

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string_view>
#include <thread>
#include <utility>

#include "core/commands/bridge_request.h"
#include "httplib.h"
#include "page_files.h"
#include "request_checks.h"

namespace kerfwise::browser_host {
namespace {

constexpr char kIndexPath[] = "/index.html";
constexpr char kAlivePath[] = "/kerfwise/alive";
constexpr char kWindowPath[] = "/kerfwise/window";
constexpr char kBridgeScriptTag[] = "<script src=\"/kerfwise/bridge.js\"></script>\n  ";

// Styles set from script and pictures drawn as data: URLs are the page's own; nothing else may
// load or run, and no other site may frame it.
constexpr char kContentSecurityPolicy[] =
    "default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline'; "
    "img-src 'self' data: blob:; font-src 'self' data:; connect-src 'self'; object-src 'none'; "
    "base-uri 'none'; form-action 'none'; frame-ancestors 'none'";
// The same for a print view's markup, which is only looked at: nothing in it may run.
constexpr char kPrintContentSecurityPolicy[] =
    "default-src 'self'; script-src 'none'; style-src 'self' 'unsafe-inline'; "
    "img-src 'self' data: blob:; font-src 'self' data:; connect-src 'none'; object-src 'none'; "
    "base-uri 'none'; form-action 'none'; frame-ancestors 'none'";

std::string_view mime_type(std::string_view path) {
  static const std::pair<std::string_view, std::string_view> kTypes[] = {
      {".html", "text/html; charset=utf-8"},
      {".js", "text/javascript; charset=utf-8"},
      {".mjs", "text/javascript; charset=utf-8"},
      {".css", "text/css; charset=utf-8"},
      {".json", "application/json"},
      {".svg", "image/svg+xml"},
      {".png", "image/png"},
      {".ico", "image/x-icon"},
  };
  for (const auto& [suffix, type] : kTypes) {
    if (path.size() >= suffix.size() && path.substr(path.size() - suffix.size()) == suffix) {
      return type;
    }
  }
  return "application/octet-stream";
}

std::optional<std::string_view> header(const httplib::Request& request, const char* name) {
  if (!request.has_header(name)) return std::nullopt;
  // The request outlives every use of the view.
  const auto found = request.headers.find(name);
  return std::string_view(found->second);
}

RequestFacts facts_of(const httplib::Request& request) {
  RequestFacts facts;
  facts.host = header(request, "Host");
  facts.origin = header(request, "Origin");
  facts.key = header(request, kKeyHeader);
  // The declared length counts before the body is read; an unreadable one counts as too large.
  std::uint64_t length = request.body.size();
  if (request.has_header("Content-Length")) {
    const std::string declared = request.get_header_value("Content-Length");
    char* end = nullptr;
    const unsigned long long value = std::strtoull(declared.c_str(), &end, 10);
    length = std::max<std::uint64_t>(length,
                                     end && *end == '\0' && !declared.empty() ? value : UINT64_MAX);
  }
  facts.body_size = static_cast<std::size_t>(std::min<std::uint64_t>(length, SIZE_MAX));
  return facts;
}

void refuse(httplib::Response& response, Verdict verdict) {
  if (verdict == Verdict::too_large) {
    response.status = 413;
    response.set_content(oversized_request_text(), "text/plain; charset=utf-8");
  } else {
    response.status = 403;
    response.set_content("Forbidden", "text/plain; charset=utf-8");
  }
}

// Commands are served one at a time, in the order their requests arrived, as in the window.
class ArrivalOrder {
 public:
  std::uint64_t arrive() {
    const std::lock_guard lock(mutex_);
    return next_++;
  }
  void wait_for_turn(std::uint64_t ticket) {
    std::unique_lock lock(mutex_);
    turn_changed_.wait(lock, [&] { return serving_ == ticket; });
  }
  void done() {
    {
      const std::lock_guard lock(mutex_);
      ++serving_;
    }
    turn_changed_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable turn_changed_;
  std::uint64_t next_ = 0;
  std::uint64_t serving_ = 0;
};

std::map<std::string, std::string, std::less<>> page_contents() {
  std::map<std::string, std::string, std::less<>> contents;
  for (const PageFile& file : page_files()) contents.emplace(file.path, file.bytes);
  // The bridge script runs before the page's modules (which are deferred).
  const auto index = contents.find(kIndexPath);
  if (index != contents.end()) {
    const std::size_t head_end = index->second.find("</head>");
    if (head_end != std::string::npos) index->second.insert(head_end, kBridgeScriptTag);
  }
  return contents;
}

}  // namespace

struct LoopbackServer::State {
  Platform& platform;
  LoopbackIdentity identity;
  ServerEvents events;
  OwnCommands own_commands;
  OneTimeDocuments* documents;
  std::map<std::string, std::string, std::less<>> contents = page_contents();
  httplib::Server server;
  ArrivalOrder order;
  std::thread listener;

  State(Platform& platform_in, std::string key, ServerEvents events_in, OwnCommands own_in,
        OneTimeDocuments* documents_in)
      : platform(platform_in),
        events(std::move(events_in)),
        own_commands(std::move(own_in)),
        documents(documents_in) {
    identity.key = std::move(key);
  }

  void serve_page(const httplib::Request& request, httplib::Response& response) {
    const std::string path = request.path == "/" ? std::string(kIndexPath) : request.path;
    const auto found = contents.find(path);
    if (found == contents.end()) {
      response.status = 404;
      response.set_content("Not found", "text/plain; charset=utf-8");
      return;
    }
    response.set_header("Content-Security-Policy", kContentSecurityPolicy);
    response.set_header("Cache-Control", "no-store");
    response.set_content(found->second, std::string(mime_type(path)).c_str());
  }

  void serve_command(const httplib::Request& request, httplib::Response& response) {
    const std::string name = request.path.substr(std::string_view(kCommandPathPrefix).size());
    const std::uint64_t ticket = order.arrive();
    order.wait_for_turn(ticket);
    const HttpAnswer answer = serve_command_request(identity, facts_of(request), name, request.body,
                                                    platform, own_commands);
    order.done();
    response.status = answer.status;
    response.set_content(answer.body, answer.content_type.c_str());
  }

  void serve_one_time(const httplib::Request& request, httplib::Response& response) {
    const std::optional<std::string> html =
        documents ? documents->take(request.path) : std::nullopt;
    if (!html) {
      response.status = 404;
      response.set_content("Not found", "text/plain; charset=utf-8");
      return;
    }
    response.set_header("Content-Security-Policy", kPrintContentSecurityPolicy);
    response.set_header("Cache-Control", "no-store");
    response.set_content(*html, "text/html; charset=utf-8");
  }

  void install_routes() {
    server.set_payload_max_length(kMaxBridgeRequestBytes);
    // Checked before the body is read: a refused request costs nothing and runs nothing.
    server.set_pre_routing_handler(
        [this](const httplib::Request& request, httplib::Response& response) {
          response.set_header("X-Content-Type-Options", "nosniff");
          response.set_header("Referrer-Policy", "no-referrer");
          const RequestFacts facts = facts_of(request);
          const bool keyed = request.method != "GET" && request.method != "HEAD";
          const Verdict verdict =
              keyed ? check_keyed_request(identity, facts) : check_page_request(identity, facts);
          if (verdict == Verdict::allowed) return httplib::Server::HandlerResponse::Unhandled;
          refuse(response, verdict);
          return httplib::Server::HandlerResponse::Handled;
        });
    // Before the page's files: the first matching route serves.
    server.Get(std::string(kOneTimePathPrefix) + "[0-9a-f]+",
               [this](const httplib::Request& request, httplib::Response& response) {
                 serve_one_time(request, response);
               });
    server.Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
      serve_page(request, response);
    });
    server.Post(std::string(kCommandPathPrefix) + "[a-z_]+",
                [this](const httplib::Request& request, httplib::Response& response) {
                  serve_command(request, response);
                });
    server.Post(kAlivePath, [this](const httplib::Request&, httplib::Response& response) {
      if (events.page_seen) events.page_seen();
      response.set_content("{}", "application/json");
    });
    server.Post(kWindowPath, [this](const httplib::Request&, httplib::Response& response) {
      if (events.window_wanted) events.window_wanted();
      response.set_content("{}", "application/json");
    });
    // No cross-origin request is ever allowed, so a preflight is simply refused.
    server.Options(".*", [](const httplib::Request&, httplib::Response& response) {
      refuse(response, Verdict::forbidden);
    });
  }
};

LoopbackServer::LoopbackServer(std::unique_ptr<State> state) : state_(std::move(state)) {}

LoopbackServer::~LoopbackServer() { stop(); }

Expected<std::unique_ptr<LoopbackServer>> LoopbackServer::start(Platform& platform, std::string key,
                                                                ServerEvents events,
                                                                OwnCommands own_commands,
                                                                OneTimeDocuments* documents) {
  auto state = std::make_unique<State>(platform, std::move(key), std::move(events),
                                       std::move(own_commands), documents);
  state->install_routes();
  const int port = state->server.bind_to_any_port("127.0.0.1");
  if (port <= 0) return fail("Kerfwise could not listen on 127.0.0.1.");
  state->identity.port = port;
  if (documents) documents->set_origin(own_origin(port));
  State* raw = state.get();
  state->listener = std::thread([raw] { raw->server.listen_after_bind(); });
  return std::unique_ptr<LoopbackServer>(new LoopbackServer(std::move(state)));
}

int LoopbackServer::port() const { return state_->identity.port; }

std::string LoopbackServer::address() const {
  return own_origin(state_->identity.port) + "/#key=" + state_->identity.key;
}

void LoopbackServer::stop() {
  if (!state_ || !state_->listener.joinable()) return;
  state_->server.stop();
  state_->listener.join();
}

std::optional<HostAddress> parse_host_address(const std::string& address) {
  constexpr std::string_view kStart = "http://127.0.0.1:";
  constexpr std::string_view kKeyStart = "/#key=";
  if (address.rfind(kStart, 0) != 0) return std::nullopt;
  const std::size_t key_at = address.find(kKeyStart, kStart.size());
  if (key_at == std::string::npos) return std::nullopt;
  const std::string port_text = address.substr(kStart.size(), key_at - kStart.size());
  if (port_text.empty() || port_text.size() > 5 ||
      port_text.find_first_not_of("0123456789") != std::string::npos) {
    return std::nullopt;
  }
  HostAddress parsed{std::stoi(port_text), address.substr(key_at + kKeyStart.size())};
  if (parsed.port <= 0 || parsed.port > 65535 || parsed.key.empty()) return std::nullopt;
  return parsed;
}

std::optional<std::string> ask_for_window(const std::string& address) {
  const auto parsed = parse_host_address(address);
  if (!parsed) return "the running Kerfwise left no address";
  httplib::Client client("127.0.0.1", parsed->port);
  client.set_connection_timeout(std::chrono::seconds(2));
  client.set_read_timeout(std::chrono::seconds(5));
  const httplib::Headers headers = {{kKeyHeader, parsed->key}};
  const auto result = client.Post(kWindowPath, headers, "", "text/plain");
  if (!result)
    return "the running Kerfwise did not answer (" + httplib::to_string(result.error()) + ")";
  if (result->status != 200)
    return "the running Kerfwise refused (" + std::to_string(result->status) + ")";
  return std::nullopt;
}

}  // namespace kerfwise::browser_host
