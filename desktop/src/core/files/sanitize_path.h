// Turns user text (a customer, a job, a category, a file name, a material) into one safe path
// component, so a saved file can never land outside its folder.
#pragma once

#include <string>
#include <string_view>

namespace kerfwise {

// Replaces " * / : < > ? \ | by "_", trims Unicode white space from both ends, then full stops
// from both ends (white space uncovered by that stays), and gives "Untitled" when nothing, or
// only white space, is left. Never empty.
std::string sanitize_path_part(std::string_view text);

}  // namespace kerfwise
