#include "request_checks.h"

#include "core/commands/bridge_request.h"

namespace kerfwise::browser_host {

std::string own_origin(int port) { return "http://127.0.0.1:" + std::to_string(port); }

bool is_own_host(std::optional<std::string_view> host, int port) {
  return host && *host == "127.0.0.1:" + std::to_string(port);
}

bool is_own_origin(std::optional<std::string_view> origin, int port) {
  return !origin || *origin == own_origin(port);
}

bool keys_match(std::string_view expected, std::optional<std::string_view> given) {
  if (expected.empty() || !given || given->size() != expected.size()) return false;
  unsigned char difference = 0;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    difference |= static_cast<unsigned char>(expected[i] ^ (*given)[i]);
  }
  return difference == 0;
}

Verdict check_page_request(const LoopbackIdentity& identity, const RequestFacts& facts) {
  if (!is_own_host(facts.host, identity.port) || !is_own_origin(facts.origin, identity.port)) {
    return Verdict::forbidden;
  }
  return Verdict::allowed;
}

Verdict check_keyed_request(const LoopbackIdentity& identity, const RequestFacts& facts) {
  if (check_page_request(identity, facts) != Verdict::allowed ||
      !keys_match(identity.key, facts.key)) {
    return Verdict::forbidden;
  }
  if (facts.body_size > kMaxBridgeRequestBytes) return Verdict::too_large;
  return Verdict::allowed;
}

HttpAnswer serve_command_request(const LoopbackIdentity& identity, const RequestFacts& facts,
                                 std::string_view name, std::string_view args_json,
                                 Platform& platform, const OwnCommands& own_commands) {
  switch (check_keyed_request(identity, facts)) {
    case Verdict::allowed:
      break;
    case Verdict::forbidden:
      return {403, "text/plain; charset=utf-8", "Forbidden"};
    case Verdict::too_large:
      return {413, "text/plain; charset=utf-8", oversized_request_text()};
  }
  const auto own = own_commands.find(name);
  const BridgeAnswer answer = own != own_commands.end()
                                  ? own->second(args_json)
                                  : serve_bridge_request(name, args_json, platform);
  return {200, "application/json",
          std::string(answer.ok ? R"({"ok":true,"value":)" : R"({"ok":false,"error":)") +
              answer.json_text + "}"};
}

}  // namespace kerfwise::browser_host
