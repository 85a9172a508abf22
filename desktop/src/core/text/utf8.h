// UTF-8 checks and decoding shared by file reading and path text.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kerfwise {

// One decoded character: `code_point` is -1 when the bytes at that place are not valid UTF-8;
// `length` is then the length of the longest start of a valid sequence (at least 1), so a
// lossy decoder replaces each broken sequence by one replacement character.
struct Utf8Char {
  char32_t code_point;
  std::size_t length;
  bool valid() const { return code_point != static_cast<char32_t>(-1); }
};

Utf8Char decode_utf8_char(std::string_view text, std::size_t at);

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool is_valid_utf8(std::string_view bytes);

// Valid UTF-8 with every broken sequence replaced by U+FFFD.
std::string utf8_lossy(std::string_view bytes);

void append_utf8(std::string& out, char32_t code_point);

// UTF-16 code units (Windows' wide text) as UTF-8; an unpaired surrogate becomes U+FFFD.
std::string utf16_to_utf8_lossy(std::wstring_view units);

}  // namespace kerfwise
