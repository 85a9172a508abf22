// A job file the page saved or opened before, read again by its path (a recent job on Home).
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "core/expected.h"

namespace kerfwise {

// The file's text; nullopt when nothing is at `path` any more (moved or deleted). A folder at
// the path, or a file that cannot be read as UTF-8 text, fails with the reason.
Expected<std::optional<std::string>> read_job_file(const std::filesystem::path& path);

}  // namespace kerfwise
