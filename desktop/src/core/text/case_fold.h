// Letter-case folding for comparing file names the way a case-insensitive disk does.
#pragma once

#include <string>
#include <string_view>

namespace kerfwise {

// The UTF-8 text with upper-case letters replaced by their lower-case forms: ASCII, Latin-1,
// Latin Extended-A, Greek and Cyrillic, which covers the material names a shop types. Other
// characters, and bytes that are not valid UTF-8, stay unchanged.
std::string fold_case(std::string_view text);

}  // namespace kerfwise
