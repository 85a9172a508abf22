#include "core/text/case_fold.h"

#include <cstdint>

#include "core/text/utf8.h"

namespace kerfwise {
namespace {

char32_t lower(char32_t c) {
  if (c >= U'A' && c <= U'Z') return c + 0x20;
  if (c < 0xC0) return c;
  if (c <= 0xDE) return c == 0xD7 ? c : c + 0x20;  // À..Þ, except ×
  if (c >= 0x100 && c <= 0x17F) {
    if (c == 0x130) return U'i';
    if (c == 0x178) return 0xFF;  // Ÿ
    const bool odd_upper = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
    const bool even_upper = (c <= 0x137 || (c >= 0x14A && c <= 0x177)) && c != 0x131;
    if (odd_upper && c % 2 == 1) return c + 1;
    if (even_upper && c % 2 == 0) return c + 1;
    return c;
  }
  if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) return c + 0x20;  // Greek capitals
  if (c >= 0x400 && c <= 0x40F) return c + 0x50;                // Ѐ..Џ
  if (c >= 0x410 && c <= 0x42F) return c + 0x20;                // А..Я
  return c;
}

}  // namespace

std::string fold_case(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const auto byte = static_cast<std::uint8_t>(text[i]);
    if (byte < 0x80) {
      out += static_cast<char>(lower(byte));
      ++i;
      continue;
    }
    // Only two-byte sequences hold letters this folds; everything else is copied as it is.
    if ((byte & 0xE0) == 0xC0 && i + 1 < text.size() &&
        (static_cast<std::uint8_t>(text[i + 1]) & 0xC0) == 0x80) {
      const char32_t c = ((byte & 0x1F) << 6) | (static_cast<std::uint8_t>(text[i + 1]) & 0x3F);
      if (c >= 0x80) {
        append_utf8(out, lower(c));
        i += 2;
        continue;
      }
    }
    out += text[i];
    ++i;
  }
  return out;
}

}  // namespace kerfwise
