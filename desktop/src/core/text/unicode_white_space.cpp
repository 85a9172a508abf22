#include "core/text/unicode_white_space.h"

#include <cstddef>

namespace kerfwise {
namespace {

// Length in bytes of the white-space character that starts `text`, or 0.
std::size_t white_space_at_start(std::string_view text) {
  if (text.empty()) return 0;
  const auto b0 = static_cast<unsigned char>(text[0]);
  if (b0 == ' ' || (b0 >= 0x09 && b0 <= 0x0D)) return 1;
  if (b0 < 0xC2 || text.size() < 2) return 0;
  const auto b1 = static_cast<unsigned char>(text[1]);
  if (b0 == 0xC2) return (b1 == 0x85 || b1 == 0xA0) ? 2 : 0;  // U+0085, U+00A0
  if (text.size() < 3) return 0;
  const auto b2 = static_cast<unsigned char>(text[2]);
  switch (b0) {
    case 0xE1:  // U+1680
      return (b1 == 0x9A && b2 == 0x80) ? 3 : 0;
    case 0xE2:
      if (b1 == 0x80) {
        // U+2000..U+200A, U+2028, U+2029, U+202F
        return ((b2 >= 0x80 && b2 <= 0x8A) || b2 == 0xA8 || b2 == 0xA9 || b2 == 0xAF) ? 3 : 0;
      }
      return (b1 == 0x81 && b2 == 0x9F) ? 3 : 0;  // U+205F
    case 0xE3:                                    // U+3000
      return (b1 == 0x80 && b2 == 0x80) ? 3 : 0;
    default:
      return 0;
  }
}

// Length in bytes of the white-space character that ends `text`, or 0.
std::size_t white_space_at_end(std::string_view text) {
  if (text.empty()) return 0;
  const auto last = static_cast<unsigned char>(text.back());
  if (last < 0x80) return (last == ' ' || (last >= 0x09 && last <= 0x0D)) ? 1 : 0;
  // A multi-byte white-space character is two or three bytes long; try both endings.
  if (text.size() >= 2 && white_space_at_start(text.substr(text.size() - 2)) == 2) return 2;
  if (text.size() >= 3 && white_space_at_start(text.substr(text.size() - 3)) == 3) return 3;
  return 0;
}

}  // namespace

std::string_view trim_white_space_start(std::string_view text) {
  while (const std::size_t n = white_space_at_start(text)) text.remove_prefix(n);
  return text;
}

std::string_view trim_white_space_end(std::string_view text) {
  while (const std::size_t n = white_space_at_end(text)) text.remove_suffix(n);
  return text;
}

std::string_view trim_white_space(std::string_view text) {
  return trim_white_space_end(trim_white_space_start(text));
}

}  // namespace kerfwise
