#include "core/sheet_layout/length_scale.h"

#include <algorithm>
#include <cmath>

namespace kerfwise::packing {

namespace {

// Lengths stay below this many units, so that areas summed over every piece fit 64 bits.
constexpr double kLargestUnits = 4194304.0;  // 2^22
// A length counts as whole when within this share of itself of a whole number of units, which
// takes up the rounding of decimal lengths written in binary (about 1e-16) and no more.
constexpr double kWholeTolerance = 1e-10;

bool whole_at(const std::vector<double>& lengths, double factor) {
  for (const double v : lengths) {
    const double scaled = v * factor;
    if (scaled > kLargestUnits) return false;
    if (std::abs(scaled - std::round(scaled)) > kWholeTolerance * std::max(1.0, scaled)) {
      return false;
    }
  }
  return true;
}

}  // namespace

LengthScale LengthScale::for_lengths(const std::vector<double>& lengths) {
  static constexpr double kFactors[] = {
      1,   2,   4,   8,    16,   32,   64,   128,   256,   10,    20,     40,     80,     100,
      200, 320, 640, 1000, 1280, 3200, 6400, 10000, 32000, 64000, 100000, 640000, 1000000};
  for (const double factor : kFactors) {
    if (whole_at(lengths, factor)) return LengthScale(factor);
  }
  // The largest length takes up the whole range; the factor may be fractional, since pieces
  // round up and sheets down.
  const double largest = *std::max_element(lengths.begin(), lengths.end());
  return LengthScale(kLargestUnits / std::max(largest, 1e-9));
}

Length LengthScale::up(double length) const {
  const double scaled = length * factor_;
  return static_cast<Length>(std::ceil(scaled - kWholeTolerance * std::max(1.0, scaled)));
}

Length LengthScale::down(double length) const {
  const double scaled = length * factor_;
  return static_cast<Length>(std::floor(scaled + kWholeTolerance * std::max(1.0, scaled)));
}

}  // namespace kerfwise::packing
