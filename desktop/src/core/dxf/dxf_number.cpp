#include "core/dxf/dxf_number.h"

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <limits>

#include "core/text/ascii.h"

namespace kerfwise {
namespace {

struct DecimalShape {
  bool valid = false;
  bool all_zero_digits = true;
  // Decimal exponent of the first non-zero digit (1 for 1.0, 0 for 0.5), saturated.
  std::int64_t magnitude = 0;
};

std::int64_t saturating_add(std::int64_t a, std::int64_t b) {
  constexpr std::int64_t limit = std::int64_t{1} << 40;
  const std::int64_t sum = a + b;
  return sum > limit ? limit : (sum < -limit ? -limit : sum);
}

// Checks the decimal form (without its sign) and notes where its first non-zero digit lies,
// which tells overflow from underflow when the value is beyond the double range.
DecimalShape check_decimal(std::string_view body) {
  DecimalShape shape;
  std::size_t i = 0;
  std::size_t int_digits = 0;
  std::size_t frac_digits = 0;
  std::int64_t position = 0;  // exponent of the first non-zero digit, before the exponent part
  bool seen_nonzero = false;
  while (i < body.size() && is_ascii_digit(body[i])) {
    if (body[i] != '0' && !seen_nonzero) seen_nonzero = true;
    if (seen_nonzero) position = saturating_add(position, 1);
    ++i;
    ++int_digits;
  }
  if (i < body.size() && body[i] == '.') {
    ++i;
    std::int64_t fraction_position = 0;
    while (i < body.size() && is_ascii_digit(body[i])) {
      fraction_position = saturating_add(fraction_position, -1);
      if (body[i] != '0' && !seen_nonzero) {
        seen_nonzero = true;
        position = saturating_add(fraction_position, 1);
      }
      ++i;
      ++frac_digits;
    }
  }
  if (int_digits + frac_digits == 0) return shape;
  std::int64_t exponent = 0;
  if (i < body.size() && (body[i] == 'e' || body[i] == 'E')) {
    ++i;
    bool negative = false;
    if (i < body.size() && (body[i] == '+' || body[i] == '-')) negative = body[i++] == '-';
    const std::size_t exponent_start = i;
    while (i < body.size() && is_ascii_digit(body[i])) {
      if (exponent < (std::int64_t{1} << 40)) exponent = exponent * 10 + (body[i] - '0');
      ++i;
    }
    if (i == exponent_start) return shape;
    if (negative) exponent = -exponent;
  }
  if (i != body.size()) return shape;
  shape.valid = true;
  shape.all_zero_digits = !seen_nonzero;
  shape.magnitude = saturating_add(position, exponent);
  return shape;
}

}  // namespace

std::optional<double> parse_dxf_number(std::string_view text) {
  bool negative = false;
  std::string_view body = text;
  if (!body.empty() && (body.front() == '+' || body.front() == '-')) {
    negative = body.front() == '-';
    body.remove_prefix(1);
  }
  // The common case, a plain decimal, in one pass: from_chars reads exactly the decimal syntax
  // once the body starts with a digit or a point (a second sign or a word cannot follow).
  if (!body.empty() && (is_ascii_digit(body.front()) || body.front() == '.')) {
    double value = 0;
    const auto [end, error] =
        std::from_chars(body.data(), body.data() + body.size(), value, std::chars_format::general);
    if (error == std::errc{} && end == body.data() + body.size()) return negative ? -value : value;
  }
  if (equals_ignoring_ascii_case(body, "inf") || equals_ignoring_ascii_case(body, "infinity")) {
    const double infinity = std::numeric_limits<double>::infinity();
    return negative ? -infinity : infinity;
  }
  if (equals_ignoring_ascii_case(body, "nan")) return std::numeric_limits<double>::quiet_NaN();

  const DecimalShape shape = check_decimal(body);
  if (!shape.valid) return std::nullopt;
  double value = 0;
  const auto [end, error] =
      std::from_chars(body.data(), body.data() + body.size(), value, std::chars_format::general);
  if (error == std::errc::result_out_of_range) {
    value = shape.magnitude > 0 ? std::numeric_limits<double>::infinity() : 0.0;
  } else if (error != std::errc{} || end != body.data() + body.size()) {
    return std::nullopt;
  }
  return negative ? -value : value;
}

}  // namespace kerfwise
