#include "core/text/path_text.h"

#include <type_traits>

#include "core/text/utf8.h"

namespace kerfwise {

namespace {

// Native narrow paths are bytes: keep valid UTF-8, replace the rest.
[[maybe_unused]] std::string native_to_text(const std::string& native) {
  return utf8_lossy(native);
}

// Native wide paths are UTF-16 that may hold unpaired surrogates.
[[maybe_unused]] std::string native_to_text(const std::wstring& native) {
  return utf16_to_utf8_lossy(native);
}

}  // namespace

std::string path_to_text(const std::filesystem::path& path) {
  return native_to_text(path.native());
}

std::filesystem::path path_from_text(std::string_view text) {
  if constexpr (std::is_same_v<std::filesystem::path::value_type, char>) {
    return std::filesystem::path(std::string(text));
  } else {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
  }
}

}  // namespace kerfwise
