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
  std::size_t at = 0;
  while ((at = bytes.find('$', at)) != std::string_view::npos) {
    const std::string_view rest = bytes.substr(at);
    bool named = rest.size() >= kVariable.size();
    for (std::size_t i = 0; named && i < kVariable.size(); ++i) {
      named = ascii_upper(rest[i]) == kVariable[i];
    }
    ++at;
    if (!named) continue;
    // The next two lines are the value's group code (3) and the value.
    std::size_t line_start = at + kVariable.size() - 1;
    std::array<std::string_view, 2> lines;
    for (std::string_view& line : lines) {
      line_start = bytes.find_first_of("\r\n", line_start);
      if (line_start == std::string_view::npos) return std::nullopt;
      line_start = bytes.find_first_not_of("\r\n", line_start);
      if (line_start == std::string_view::npos) return std::nullopt;
      const std::size_t end = std::min(bytes.find_first_of("\r\n", line_start), bytes.size());
      line = bytes.substr(line_start, end - line_start);
    }
    if (trim_white_space(lines[0]) != "3") return std::nullopt;
    return std::string(trim_white_space(lines[1]));
  }
  return std::nullopt;
}

Expected<std::string> code_page_to_utf8(std::string_view bytes, unsigned number) {
  if (bytes.empty()) return std::string();
#ifdef _WIN32
  if (bytes.size() > 0x7fffffff) return fail(failure_text(number));
  const int length = static_cast<int>(bytes.size());
  const int wide_length =
      MultiByteToWideChar(number, MB_ERR_INVALID_CHARS, bytes.data(), length, nullptr, 0);
  if (wide_length <= 0) return fail(failure_text(number));
  std::wstring wide(static_cast<std::size_t>(wide_length), L'\0');
  MultiByteToWideChar(number, MB_ERR_INVALID_CHARS, bytes.data(), length, wide.data(), wide_length);
  const int utf8_length =
      WideCharToMultiByte(CP_UTF8, 0, wide.data(), wide_length, nullptr, 0, nullptr, nullptr);
  if (utf8_length <= 0) return fail(failure_text(number));
  std::string out(static_cast<std::size_t>(utf8_length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), wide_length, out.data(), utf8_length, nullptr,
                      nullptr);
  return out;
#else
  const std::string name = "CP" + std::to_string(number);
  iconv_t converter = iconv_open("UTF-8", name.c_str());
  if (converter == reinterpret_cast<iconv_t>(-1)) return fail(failure_text(number));
  std::string out;
  std::vector<char> buffer(std::size_t{64} * 1024);
  char* in = const_cast<char*>(bytes.data());  // iconv's interface; the bytes are not changed
  std::size_t in_left = bytes.size();
  bool ok = true;
  while (in_left > 0) {
    char* to = buffer.data();
    std::size_t to_left = buffer.size();
    const std::size_t result = iconv(converter, &in, &in_left, &to, &to_left);
    out.append(buffer.data(), static_cast<std::size_t>(to - buffer.data()));
    if (result == static_cast<std::size_t>(-1) && errno != E2BIG) {
      ok = false;
      break;
    }
  }
  iconv_close(converter);
  if (!ok) return fail(failure_text(number));
  return out;
#endif
}

}  // namespace kerfwise
