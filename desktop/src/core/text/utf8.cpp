#include "core/text/utf8.h"

#include <cstdint>
#include <cstring>

namespace kerfwise {

namespace {

constexpr char32_t kInvalid = static_cast<char32_t>(-1);

unsigned byte_at(std::string_view text, std::size_t at) {
  return static_cast<unsigned char>(text[at]);
}

}  // namespace

Utf8Char decode_utf8_char(std::string_view text, std::size_t at) {
  const unsigned lead = byte_at(text, at);
  if (lead < 0x80) return {lead, 1};

  std::size_t needed = 0;
  char32_t value = 0;
  unsigned low = 0x80, high = 0xBF;  // allowed range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    needed = 1;
    value = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    needed = 2;
    value = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;   // overlong
    if (lead == 0xED) high = 0x9F;  // surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    needed = 3;
    value = lead & 0x07;
    if (lead == 0xF0) low = 0x90;   // overlong
    if (lead == 0xF4) high = 0x8F;  // above U+10FFFF
  } else {
    return {kInvalid, 1};
  }

  for (std::size_t i = 1; i <= needed; ++i) {
    if (at + i >= text.size()) return {kInvalid, i};
    const unsigned next = byte_at(text, at + i);
    const unsigned lo = i == 1 ? low : 0x80;
    const unsigned hi = i == 1 ? high : 0xBF;
    if (next < lo || next > hi) return {kInvalid, i};
    value = (value << 6) | (next & 0x3F);
  }
  return {value, needed + 1};
}

bool is_valid_utf8(std::string_view bytes) {
  std::size_t at = 0;
  while (at < bytes.size()) {
    // ASCII runs are the common case in DXF and CSV files: skip them eight bytes at a time.
    while (at + 8 <= bytes.size()) {
      std::uint64_t word;
      std::memcpy(&word, bytes.data() + at, sizeof word);
      if (word & 0x8080808080808080u) break;
      at += 8;
    }
    if (at == bytes.size()) break;
    if (byte_at(bytes, at) < 0x80) {
      ++at;
      continue;
    }
    const Utf8Char c = decode_utf8_char(bytes, at);
    if (!c.valid()) return false;
    at += c.length;
  }
  return true;
}

void append_utf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::string utf8_lossy(std::string_view bytes) {
  if (is_valid_utf8(bytes)) return std::string(bytes);
  std::string out;
  out.reserve(bytes.size() + 8);
  std::size_t at = 0;
  while (at < bytes.size()) {
    const Utf8Char c = decode_utf8_char(bytes, at);
    if (c.valid()) {
      out.append(bytes.substr(at, c.length));
    } else {
      append_utf8(out, U'\uFFFD');
    }
    at += c.length;
  }
  return out;
}

std::string utf16_to_utf8_lossy(std::wstring_view units) {
  std::string out;
  out.reserve(units.size());
  for (std::size_t i = 0; i < units.size(); ++i) {
    const char32_t unit = static_cast<char32_t>(units[i]) & 0xFFFF;
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < units.size()) {
      const char32_t next = static_cast<char32_t>(units[i + 1]) & 0xFFFF;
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

}  // namespace kerfwise
