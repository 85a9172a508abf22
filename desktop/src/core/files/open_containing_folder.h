// Opening the folder that holds a saved file in the file manager.
#pragma once

#include <filesystem>

#include "core/expected.h"
#include "core/platform.h"

namespace kerfwise {

// Starts the file manager on the folder that holds `path` (the path itself when it is an
// existing folder, otherwise its parent) and answers that folder. Fails with "Could not
// determine containing folder." when there is no parent, "The output folder does not exist."
// when the folder is missing, or the platform's text when the file manager cannot be started.
Expected<std::filesystem::path> open_containing_folder(const std::filesystem::path& path,
                                                       Platform& platform);

}  // namespace kerfwise
