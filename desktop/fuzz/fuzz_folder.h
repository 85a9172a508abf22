// A scratch folder for one fuzzing process, and the rule that keeps every path a fuzz input
// names inside it, so no input can reach the real file system.
#pragma once

#include <filesystem>
#include <string_view>

namespace kerfwise::fuzz {

// Made on first use under the system's temporary folder and removed when the process ends.
const std::filesystem::path& scratch_folder();

// Empties the scratch folder, so each input starts from the same file system.
void clear_scratch_folder();

// `text` read as a path and placed inside the scratch folder: its root is dropped and ".."
// components that would climb out of it are removed.
std::filesystem::path inside_scratch(std::string_view text);

}  // namespace kerfwise::fuzz
