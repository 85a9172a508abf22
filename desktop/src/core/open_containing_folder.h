// Opening the folder that holds a saved file in the file manager.
#pragma once

#include <filesystem>

#include "core/expected.h"

namespace kerfwise {

// The folder to open for `path`: the path itself when it is an existing folder, otherwise
// its parent. Fails with "Could not determine containing folder." when there is no parent
// and "The output folder does not exist." when the folder is missing.
Expected<std::filesystem::path> containing_folder(const std::filesystem::path& path);

}  // namespace kerfwise
