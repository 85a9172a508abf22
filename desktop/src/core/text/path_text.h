// Paths as the page sees them: UTF-8 text. JSON only carries valid Unicode, so a path part
// that is not valid Unicode comes back with U+FFFD in its place.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace kerfwise {

std::string path_to_text(const std::filesystem::path& path);

// A path from UTF-8 text (on Windows the text is converted to the native wide form).
std::filesystem::path path_from_text(std::string_view text);

}  // namespace kerfwise
