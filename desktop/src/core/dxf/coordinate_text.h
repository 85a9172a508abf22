// How a moved coordinate is written into a job DXF: six decimals at most, no trailing zeros.
#pragma once

#include <string>
#include <string_view>

namespace kerfwise {

// Appends the coordinate text of `value` to `out`: the value rounded to six decimals (exact
// binary value, ties to even), trailing zeros and a trailing point removed, "-0" written "0".
// `value` must be finite.
void append_coordinate_text(std::string& out, double value);

std::string coordinate_text(double value);

// Appends the shortest decimal text that reads back as exactly `value`, without an exponent,
// "-0" written "0": a moved coordinate keeps its full precision. `value` must be finite.
void append_precise_coordinate_text(std::string& out, double value);

}  // namespace kerfwise
