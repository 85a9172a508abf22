#include "core/files/job_file.h"

#include "core/files/file_io.h"
#include "core/files/os_error.h"
#include "core/text/path_text.h"

namespace kerfwise {

Expected<std::optional<std::string>> read_job_file(const std::filesystem::path& path) {
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(path, error);
  if (status.type() == std::filesystem::file_type::not_found) return std::optional<std::string>();
  if (error) return fail(os_error_text(error));
  if (std::filesystem::is_directory(status)) return fail(path_to_text(path) + " is a folder");
  Expected<std::string> text = read_utf8_file(path);
  if (!text) return fail(text.error());
  return std::optional<std::string>(std::move(*text));
}

}  // namespace kerfwise
