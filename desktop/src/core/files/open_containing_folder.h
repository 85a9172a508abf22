// Opening the folder that holds a saved file in the file manager.
#pragma once

#include <filesystem>

#include "core/expected.h"
#include "core/platform.h"

namespace kerfwise {

// The folder to open for `path`: the path itself when it is an existing folder, otherwise
// its parent. Fails with "Could not determine containing folder." when there is no parent
// and "The output folder does not exist." when the folder is missing.
Expected<std::filesystem::path> containing_folder(const std::filesystem::path& path);

// Starts the file manager on the containing folder of `path` and answers that folder, or the
// failure above, or the platform's text when the file manager cannot be started.
Expected<std::filesystem::path> open_containing_folder(const std::filesystem::path& path,
                                                       Platform& platform);

}  // namespace kerfwise
