#include "core/files/open_containing_folder.h"

#include <optional>
#include <string>

namespace kerfwise {

namespace {

Expected<std::filesystem::path> containing_folder(const std::filesystem::path& path) {
  std::error_code ignored;
  if (std::filesystem::is_directory(path, ignored)) return path;

  // "C:\Jobs\report.txt\" names the same file as without its closing separator.
  std::filesystem::path file = path;
  if (file.has_relative_path() && !file.has_filename()) file = file.parent_path();
  // An empty path or a root alone has no containing folder; neither has a bare file name.
  if (!file.has_relative_path() || !file.has_parent_path()) {
    return fail("Could not determine containing folder.");
  }
  const std::filesystem::path folder = file.parent_path();
  if (!std::filesystem::is_directory(folder, ignored)) {
    return fail("The output folder does not exist.");
  }
  return folder;
}

}  // namespace

Expected<std::filesystem::path> open_containing_folder(const std::filesystem::path& path,
                                                       Platform& platform) {
  Expected<std::filesystem::path> folder = containing_folder(path);
  if (!folder) return folder;
  if (std::optional<std::string> error = platform.open_file_manager(*folder)) return fail(*error);
  return folder;
}

}  // namespace kerfwise
