// Turns user text (a customer, a job, a category, a file name, a material) into one safe path
// component, so a saved file can never land outside its folder.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace kerfwise {

// Replaces " * / : < > ? \ | by "_", trims Unicode white space from both ends, then full stops
// from both ends (white space uncovered by that stays), and gives "Untitled" when nothing, or
// only white space, is left. Never empty.
std::string sanitize_path_part(std::string_view text);

// The sanitised text as one path component. On Windows without the blanks and full stops at
// its end: Windows drops them from the last name of a path it creates, so a folder " Smith "
// is made as " Smith" and could not be found again under the longer name.
std::filesystem::path sanitized_path_part(std::string_view text);

}  // namespace kerfwise
