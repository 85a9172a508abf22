/*
 * Keeps one text file in the platform's data folder, replaced whole on writing and checked as
 * UTF-8 on reading. Both directions get their path from job_snapshot_path, so they always agree on
 * the place.
 */
#include "core/files/job_snapshot.h"

#include <system_error>

#include "core/files/file_io.h"
#include "core/files/file_system.h"
#include "core/files/os_error.h"

namespace kerfwise {

std::filesystem::path job_snapshot_path(Platform& platform) {
  return platform.app_data_folder() / "job-snapshot.json";
}

std::optional<std::string> write_job_snapshot(Platform& platform, std::string_view content) {
  const std::filesystem::path target = job_snapshot_path(platform);
  // The temporary file is created beside the target, so the folder must exist first.
  if (std::error_code error = create_folders(target.parent_path())) return os_error_text(error);
  return write_file_atomically(target, content);
}

Expected<std::optional<std::string>> read_job_snapshot(Platform& platform) {
  const std::filesystem::path path = job_snapshot_path(platform);
  std::error_code error;
  if (!std::filesystem::exists(path, error)) {
    // A failed look-up is reported as such, so it is not mistaken for having no copy yet.
    if (error) return fail(os_error_text(error));
    return std::optional<std::string>{};
  }
  Expected<std::string> text = read_utf8_file(path);
  if (!text) return fail(text.error());
  return std::optional<std::string>{std::move(*text)};
}

}  // namespace kerfwise
