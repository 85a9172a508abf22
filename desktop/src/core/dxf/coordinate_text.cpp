#include "core/dxf/coordinate_text.h"

#include <array>
#include <charconv>

namespace kerfwise {

void append_coordinate_text(std::string& out, double value) {
  // 309 integer digits, a sign, a point and six decimals fit with room to spare.
  std::array<char, 330> buffer;
  const auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                          std::chars_format::fixed, 6);
  std::string_view text(buffer.data(), error == std::errc{} ? end - buffer.data() : 0);
  if (text.find('.') != std::string_view::npos) {
    while (text.ends_with('0')) text.remove_suffix(1);
    if (text.ends_with('.')) text.remove_suffix(1);
  }
  if (text == "-0") text = "0";
  out.append(text);
}

std::string coordinate_text(double value) {
  std::string text;
  append_coordinate_text(text, value);
  return text;
}

}  // namespace kerfwise
