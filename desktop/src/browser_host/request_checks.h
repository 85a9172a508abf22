// What the loopback host checks before it does anything for a request. Any web page the user
// opens, and any process of any local user, can reach 127.0.0.1; only the page this host served
// knows the key, and only an address naming this host's own port is this host (a foreign Host
// header is a DNS-rebinding page, a foreign Origin another site).
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "core/commands/bridge_request.h"
#include "core/platform.h"

namespace kerfwise::browser_host {

// The request header that carries the key.
inline constexpr char kKeyHeader[] = "X-Kerfwise-Key";

// Where the page's commands are posted: the command's name follows.
inline constexpr char kCommandPathPrefix[] = "/kerfwise/command/";

struct LoopbackIdentity {
  int port = 0;
  std::string key;
};

// The parts of a request the checks read; a header the request lacks is nullopt.
struct RequestFacts {
  std::optional<std::string_view> host;
  std::optional<std::string_view> origin;
  std::optional<std::string_view> key;
  std::size_t body_size = 0;
};

// "http://127.0.0.1:PORT", the only origin the page is served from.
std::string own_origin(int port);

bool is_own_host(std::optional<std::string_view> host, int port);
// A request without Origin (a navigation, a program) passes; a foreign or "null" one does not.
bool is_own_origin(std::optional<std::string_view> origin, int port);
// Compares in time that does not depend on where the texts differ.
bool keys_match(std::string_view expected, std::optional<std::string_view> given);

enum class Verdict { allowed, forbidden, too_large };

// A page file: its Host and Origin.
Verdict check_page_request(const LoopbackIdentity& identity, const RequestFacts& facts);
// A command, a ping or a hand-over: Host, Origin and key, then the size of the body.
Verdict check_keyed_request(const LoopbackIdentity& identity, const RequestFacts& facts);

struct HttpAnswer {
  int status = 200;
  std::string content_type;
  std::string body;
};

// Commands this host serves itself, ahead of the command table: printing needs the browser.
using OwnCommand = std::function<BridgeAnswer(std::string_view args_json)>;
using OwnCommands = std::map<std::string, OwnCommand, std::less<>>;

// One command request, from its checks to its answer: a refused request runs nothing and
// answers 403 (or 413 for an oversized body); an allowed one answers 200 with
// {"ok":true,"value":RESULT} or {"ok":false,"error":TEXT}.
HttpAnswer serve_command_request(const LoopbackIdentity& identity, const RequestFacts& facts,
                                 std::string_view name, std::string_view args_json,
                                 Platform& platform, const OwnCommands& own_commands = {});

}  // namespace kerfwise::browser_host
