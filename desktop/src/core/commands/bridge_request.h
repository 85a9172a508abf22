// One page request as both hosts serve it: the bound on its size, the command table, and the
// answer as JSON text. The Qt window takes requests from its web channel, the loopback host from
// HTTP; both hand them here, so the rules for what the page may send are written once.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "core/platform.h"

namespace kerfwise {

// The largest arguments text a request may carry: a whole Part Library job's DXF text (at most
// 256 MiB) saved through `save_output_file`, with room for its JSON escaping.
inline constexpr std::size_t kMaxBridgeRequestBytes = std::size_t{512} * 1024 * 1024;

struct BridgeAnswer {
  bool ok = false;        // true: json_text is the result; false: the error text as a JSON string
  std::string json_text;  // always valid JSON
};

// The refusal of a request larger than kMaxBridgeRequestBytes.
std::string oversized_request_text();

// Serves one request through the command table. Never throws; an oversized request runs nothing.
BridgeAnswer serve_bridge_request(std::string_view name, std::string_view args_json,
                                  Platform& platform);

}  // namespace kerfwise
