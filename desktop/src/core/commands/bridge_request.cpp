#include "core/commands/bridge_request.h"

#include <exception>
#include <nlohmann/json.hpp>

#include "core/commands/command_table.h"

namespace kerfwise {
namespace {

// Invalid UTF-8 in a path or text must not stop an answer from reaching the page.
std::string to_json_text(const nlohmann::ordered_json& value) {
  return value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace

std::string oversized_request_text() {
  return "invalid args: the request is larger than " +
         std::to_string(kMaxBridgeRequestBytes / (1024 * 1024)) + " MiB";
}

BridgeAnswer serve_bridge_request(std::string_view name, std::string_view args_json,
                                  Platform& platform) {
  if (args_json.size() > kMaxBridgeRequestBytes) {
    return {false, to_json_text(oversized_request_text())};
  }
  try {
    const CommandAnswer answer = invoke_command(name, args_json, platform);
    if (answer.kind == CommandAnswer::Kind::ok) return {true, to_json_text(answer.result)};
    return {false, to_json_text(answer.error)};
  } catch (const std::exception& error) {
    // The table never throws; this keeps an unexpected fault from reaching the host's loop.
    return {false, to_json_text(std::string("internal error: ") + error.what())};
  }
}

}  // namespace kerfwise
