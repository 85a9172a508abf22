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
  std::string out;
  out.reserve(native.size());
  for (std::size_t i = 0; i < native.size(); ++i) {
    const char32_t unit = static_cast<char32_t>(native[i]) & 0xFFFF;
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < native.size()) {
      const char32_t next = static_cast<char32_t>(native[i + 1]) & 0xFFFF;
      if (next >= 0xDC00 && next <= 0xDFFF) {
        append_utf8(out, 0x10000 + ((unit - 0xD800) << 10) + (next - 0xDC00));
        ++i;
        continue;
      }
    }
    append_utf8(out, unit >= 0xD800 && unit <= 0xDFFF ? U'\uFFFD' : unit);
  }
  return out;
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
