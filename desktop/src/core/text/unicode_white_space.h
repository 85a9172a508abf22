// Trimming of white space in the Unicode sense (every character with the White_Space
// property: tab, line feed, vertical tab, form feed, carriage return, space, next line,
// no-break space and the other space separators) on UTF-8 text. The byte-order mark is not
// white space. Trimming only cuts whole characters, so a valid UTF-8 text stays valid.
#pragma once

#include <string_view>

namespace kerfwise {

std::string_view trim_white_space_start(std::string_view text);
std::string_view trim_white_space_end(std::string_view text);
std::string_view trim_white_space(std::string_view text);

}  // namespace kerfwise
