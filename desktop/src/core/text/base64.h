// Base64 (RFC 4648, with padding) for file bytes carried in the bridge's JSON, which holds text
// only.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kerfwise {

std::string base64_encode(std::string_view bytes);

// The bytes, or nullopt when the text is not padded base64 (line breaks or spaces included).
std::optional<std::string> base64_decode(std::string_view text);

}  // namespace kerfwise
