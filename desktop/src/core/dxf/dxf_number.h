// The number syntax of DXF coordinate values, shared by the drawing analysis (measuring) and
// the job builder (moving), so that both accept exactly the same values.
#pragma once

#include <optional>
#include <string_view>

namespace kerfwise {

// Parses `text` as a whole (the caller trims white space first): an optional sign, then either
// digits with an optional decimal point (digits may be missing on one side of the point, not on
// both) and an optional exponent (e or E, an optional sign, digits), or one of the words inf,
// infinity and nan in any letter case. Anything else, including an empty text, trailing
// characters, hexadecimal forms and "nan(...)", gives nullopt. A magnitude beyond the double
// range gives an infinity; one below it gives zero (keeping the sign).
std::optional<double> parse_dxf_number(std::string_view text);

}  // namespace kerfwise
