/*
 * Turns four pieces of user text into a path below a base folder, creates the folders and replaces
 * the file there in one step. The order matters: the folder must exist before the write, and the
 * name check stands between them, so a refused name leaves the folder but no file.
 */
#include "core/files/save_output_file.h"

#include "core/files/file_io.h"
#include "core/files/file_system.h"
#include "core/files/os_error.h"
#include "core/files/sanitize_path.h"
#include "core/text/path_text.h"

namespace kerfwise {

namespace {

// Whole components: the file's folder is the category folder and its name is a plain name.
bool lies_in(const std::filesystem::path& file, const std::filesystem::path& folder) {
  const std::filesystem::path name = file.filename();
  // A name of ".." would pass the parent comparison and still lead out of the folder, so the name
  // is tested as well.
  return file.parent_path() == folder && !name.empty() && name != "." && name != "..";
}

}  // namespace

std::filesystem::path output_category_folder(const OutputFile& file) {
  // The base folder is joined as given; only the names are sanitised, so a job "A/B" becomes one
  // folder "A_B", not two.
  return file.base_folder / sanitized_path_part(file.customer) / sanitized_path_part(file.job) /
         sanitized_path_part(file.category);
}

std::variant<std::filesystem::path, OutputWriteFailure> write_output_file(
    const OutputFile& file, std::string_view content) {
  using Step = OutputWriteFailure::Step;
  const std::filesystem::path folder = output_category_folder(file);
  if (std::error_code error = create_folders(folder)) {
    return OutputWriteFailure{Step::create_folder, folder, os_error_text(error)};
  }
  std::filesystem::path target = folder / sanitized_path_part(file.file_name);
  if (!lies_in(target, folder)) {
    return OutputWriteFailure{Step::check_name, std::move(target), "Invalid output path."};
  }
  if (auto write_error = write_file_atomically(target, content)) {
    return OutputWriteFailure{Step::write, std::move(target), std::move(*write_error)};
  }
  return target;
}

Expected<std::filesystem::path> save_output_file(const OutputFile& file, std::string_view content) {
  auto written = write_output_file(file, content);
  if (auto* failure = std::get_if<OutputWriteFailure>(&written)) return fail(failure->error);
  return std::get<std::filesystem::path>(std::move(written));
}

}  // namespace kerfwise
