#include "core/dxf/coordinate_text.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>

namespace kerfwise {
namespace {

// The general way: the exact decimal expansion, rounded by the library.
void append_exactly(std::string& out, double value) {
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

// A job writes millions of coordinates, most of them far from a rounding tie. Below 1e8 the
// value times a million is off the exact product by at most 2^-6 (half a unit in the last place
// below 2^47), so a fraction further than that from one half rounds the same either way; the
// rest take the general way. Answers false when it did not write.
bool append_quickly(std::string& out, double value) {
  const double magnitude = std::fabs(value);
  if (!(magnitude < 1e8)) return false;
  const double scaled = magnitude * 1e6;
  const double whole = std::floor(scaled);
  const double fraction = scaled - whole;  // exact: both below 2^47
  if (std::fabs(fraction - 0.5) <= 1.0 / 64) return false;
  std::uint64_t millionths = static_cast<std::uint64_t>(whole) + (fraction > 0.5 ? 1 : 0);
  if (millionths == 0) {
    out += '0';  // "-0" is written "0"
    return true;
  }
  std::array<char, 24> digits;  // the text, right-aligned
  std::size_t begin = digits.size();
  unsigned decimals = 6;
  while (decimals > 0 && millionths % 10 == 0) {  // trailing zeros of the fraction are dropped
    millionths /= 10;
    --decimals;
  }
  for (unsigned i = 0; i < decimals; ++i) {
    digits[--begin] = static_cast<char>('0' + millionths % 10);
    millionths /= 10;
  }
  if (decimals > 0) digits[--begin] = '.';
  do {
    digits[--begin] = static_cast<char>('0' + millionths % 10);
    millionths /= 10;
  } while (millionths > 0);
  if (value < 0) digits[--begin] = '-';
  out.append(digits.data() + begin, digits.size() - begin);
  return true;
}

}  // namespace

void append_coordinate_text(std::string& out, double value) {
  if (!append_quickly(out, value)) append_exactly(out, value);
}

void append_precise_coordinate_text(std::string& out, double value) {
  // The shortest fixed form of the smallest subnormal has 324 decimals.
  std::array<char, 400> buffer;
  const auto [end, error] =
      std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed);
  std::string_view text(buffer.data(), error == std::errc{} ? end - buffer.data() : 0);
  out.append(text == "-0" ? std::string_view("0") : text);
}

std::string coordinate_text(double value) {
  std::string text;
  append_coordinate_text(text, value);
  return text;
}

}  // namespace kerfwise
