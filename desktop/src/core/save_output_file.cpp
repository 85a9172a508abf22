/*
 * Writes one text file three folders below a base folder: customer, job, then category. The
 * command reads its arguments and hands them to save_output_file, which creates the folders,
 * checks the target and only then writes. Unreadable arguments are answered as refusals, errors
 * while saving as failures.
 */
#include "core/save_output_file.h"

#include "core/commands.h"
#include "core/file_io.h"
#include "core/os_error.h"
#include "core/path_text.h"
#include "core/sanitize_path.h"

namespace kerfwise {

namespace {

// Makes one path component of any text: "A/B" becomes "A_B", while ".." loses its full stops and,
// being empty, becomes "Untitled".
std::filesystem::path part(std::string_view text) {
  return path_from_text(sanitize_path_part(text));
}

// Whole components: the file's folder is the category folder and its name is a plain name.
bool lies_in(const std::filesystem::path& file, const std::filesystem::path& folder) {
  const std::filesystem::path name = file.filename();
  return file.parent_path() == folder && !name.empty() && name != "." && name != "..";
}

}  // namespace

std::filesystem::path category_folder(const OutputFile& file) {
  return file.base_folder / part(file.customer) / part(file.job) / part(file.category);
}

Expected<std::filesystem::path> save_output_file(const OutputFile& file, std::string_view content) {
  const std::filesystem::path folder = category_folder(file);
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  // Folders that already exist set no error, so later files of the same job pass here too.
  if (error) return fail(os_error_text(error));

  const std::filesystem::path target = folder / part(file.file_name);
  // Compares path text without asking the disk, and must come before the write.
  if (!lies_in(target, folder)) return fail("Invalid output path.");

  // A value here means failure, the reverse of Expected.
  if (auto write_error = write_file_atomically(target, content)) return fail(*write_error);
  return target;
}

CommandAnswer save_output_file_command(const CommandArgs& args, Platform&) {
  auto base_folder = args.string("baseFolder");
  if (!base_folder) return answer_refusal(base_folder.error());
  auto customer = args.string("customer");
  if (!customer) return answer_refusal(customer.error());
  auto job = args.string("job");
  if (!job) return answer_refusal(job.error());
  auto category = args.string("category");
  if (!category) return answer_refusal(category.error());
  auto file_name = args.string("fileName");
  if (!file_name) return answer_refusal(file_name.error());
  auto content = args.string("content");
  if (!content) return answer_refusal(content.error());

  const OutputFile file{path_from_text(*base_folder), *customer, *job, *category, *file_name};
  auto saved = save_output_file(file, *content);
  if (!saved) return answer_failure(saved.error());
  return answer_result(path_to_text(*saved));
}

}  // namespace kerfwise
