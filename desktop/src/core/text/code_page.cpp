#include "core/text/code_page.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <span>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <iconv.h>
#endif

#include "core/text/ascii.h"
#include "core/text/unicode_white_space.h"

namespace kerfwise {
namespace {

constexpr std::array<unsigned, 14> kAnsiPages{874,  932,  936,  949,  950,  1250, 1251,
                                              1252, 1253, 1254, 1255, 1256, 1257, 1258};
constexpr std::array<unsigned, 13> kDosPages{437, 850, 852, 855, 857, 860, 861,
                                             863, 864, 865, 866, 869, 932};

std::optional<unsigned> number_after(std::string_view name, std::string_view prefix,
                                     std::span<const unsigned> allowed) {
  if (name.size() <= prefix.size()) return std::nullopt;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (ascii_upper(name[i]) != prefix[i]) return std::nullopt;
  }
  const std::string_view digits = name.substr(prefix.size());
  unsigned number = 0;
  const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), number);
  if (result.ec != std::errc() || result.ptr != digits.data() + digits.size()) return std::nullopt;
  if (std::find(allowed.begin(), allowed.end(), number) == allowed.end()) return std::nullopt;
  return number;
}

std::string failure_text(unsigned number) {
  return "This drawing is not valid text in its declared code page " + std::to_string(number) + ".";
}

}  // namespace

std::optional<unsigned> code_page_number(std::string_view dxf_name) {
  const std::string_view name = trim_white_space(dxf_name);
  if (auto ansi = number_after(name, "ANSI_", kAnsiPages)) return ansi;
  return number_after(name, "DOS", kDosPages);
}

std::optional<std::string> declared_code_page(std::string_view bytes) {
  constexpr std::string_view kVariable = "$DWGCODEPAGE";
  // Walks the text as code and value lines (the names and codes are ASCII whatever the page),
  // so a comment or a text that mentions the variable is never taken for it.
  std::size_t at = 0;
  const auto next_line = [&](std::string_view& line) {
    if (at >= bytes.size()) return false;
    std::size_t end = bytes.find('\n', at);
    if (end == std::string_view::npos) end = bytes.size();
    line = bytes.substr(at, end - at);
    if (line.ends_with('\r')) line.remove_suffix(1);
    at = end + 1;
    return true;
  };
  const auto is = [](std::string_view text, std::string_view upper_name) {
    text = trim_white_space(text);
    if (text.size() != upper_name.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (ascii_upper(text[i]) != upper_name[i]) return false;
    }
    return true;
  };
  bool section_name_next = false;
  bool in_header = false;
  bool value_next = false;
  std::string_view code;
  std::string_view value;
  while (next_line(code) && next_line(value)) {
    const std::string_view group = trim_white_space(code);
    if (value_next) {
      if (group == "3") return std::string(trim_white_space(value));
      value_next = false;
    }
    if (section_name_next) {
      section_name_next = false;
      if (group == "2") {
        in_header = is(value, "HEADER");
        continue;
      }
    }
    if (group == "0") {
      if (is(value, "SECTION")) {
        section_name_next = true;
      } else if (in_header && is(value, "ENDSEC")) {
        return std::nullopt;  // the header is the one place it is declared
      }
      in_header = in_header && !is(value, "EOF");
    } else if (in_header && group == "9" && is(value, kVariable)) {
      value_next = true;
    }
  }
  return std::nullopt;
}

Expected<CodePageText> code_page_to_utf8(std::string_view bytes, unsigned number) {
  if (bytes.empty()) return CodePageText{};
#ifdef _WIN32
  if (bytes.size() > 0x7fffffff) return fail(failure_text(number));
  CodePageText out;
  // Line by line, so that only a line holding a byte the page does not define is read again
  // character by character, each such byte becoming U+FFFD as everywhere else.
  std::wstring wide;
  std::wstring line_wide;
  std::size_t line_start = 0;
  while (line_start < bytes.size()) {
    std::size_t line_end = bytes.find('\n', line_start);
    line_end = line_end == std::string_view::npos ? bytes.size() : line_end + 1;
    const std::string_view line = bytes.substr(line_start, line_end - line_start);
    line_start = line_end;
    const int length = static_cast<int>(line.size());
    const int needed =
        MultiByteToWideChar(number, MB_ERR_INVALID_CHARS, line.data(), length, nullptr, 0);
    if (needed > 0) {
      line_wide.assign(static_cast<std::size_t>(needed), L'\0');
      MultiByteToWideChar(number, MB_ERR_INVALID_CHARS, line.data(), length, line_wide.data(),
                          needed);
      wide += line_wide;
      continue;
    }
    if (GetLastError() != ERROR_NO_UNICODE_TRANSLATION) return fail(failure_text(number));
    for (std::size_t at = 0; at < line.size();) {
      const bool lead = IsDBCSLeadByteEx(number, static_cast<BYTE>(line[at])) != 0;
      const int size = lead && at + 1 < line.size() ? 2 : 1;
      wchar_t character[2];
      const int got =
          MultiByteToWideChar(number, MB_ERR_INVALID_CHARS, line.data() + at, size, character, 2);
      if (got <= 0) {
        wide += L'\xFFFD';
        ++out.replaced;
        ++at;
        continue;
      }
      wide.append(character, static_cast<std::size_t>(got));
      at += static_cast<std::size_t>(size);
    }
  }
  if (wide.size() > 0x7fffffff) return fail(failure_text(number));
  const int wide_length = static_cast<int>(wide.size());
  const int utf8_length =
      WideCharToMultiByte(CP_UTF8, 0, wide.data(), wide_length, nullptr, 0, nullptr, nullptr);
  if (utf8_length <= 0) return fail(failure_text(number));
  out.text.assign(static_cast<std::size_t>(utf8_length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), wide_length, out.text.data(), utf8_length, nullptr,
                      nullptr);
  return out;
#else
  const std::string name = "CP" + std::to_string(number);
  iconv_t converter = iconv_open("UTF-8", name.c_str());
  if (converter == reinterpret_cast<iconv_t>(-1)) return fail(failure_text(number));
  CodePageText out;
  std::vector<char> buffer(std::size_t{64} * 1024);
  char* in = const_cast<char*>(bytes.data());  // iconv's interface; the bytes are not changed
  std::size_t in_left = bytes.size();
  bool ok = true;
  while (in_left > 0) {
    char* to = buffer.data();
    std::size_t to_left = buffer.size();
    const std::size_t result = iconv(converter, &in, &in_left, &to, &to_left);
    out.text.append(buffer.data(), static_cast<std::size_t>(to - buffer.data()));
    if (result != static_cast<std::size_t>(-1) || errno == E2BIG) continue;
    if (errno != EILSEQ && errno != EINVAL) {
      ok = false;
      break;
    }
    // A byte the page does not define (or a character cut off at the end) becomes U+FFFD and
    // the reading goes on after it.
    out.text += "\xEF\xBF\xBD";
    ++out.replaced;
    ++in;
    --in_left;
    iconv(converter, nullptr, nullptr, nullptr, nullptr);
  }
  iconv_close(converter);
  if (!ok) return fail(failure_text(number));
  return out;
#endif
}

}  // namespace kerfwise
