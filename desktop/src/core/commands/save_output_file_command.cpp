#include "core/commands/commands.h"
#include "core/files/save_output_file.h"
#include "core/text/path_text.h"

namespace kerfwise {

CommandAnswer save_output_file_command(CommandArgs& args, Platform&) {
  const std::string base_folder = args.string("baseFolder");
  const std::string customer = args.string("customer");
  const std::string job = args.string("job");
  const std::string category = args.string("category");
  const std::string file_name = args.string("fileName");
  const std::string content = args.string("content");
  if (args.refusal()) return answer_refusal(*args.refusal());

  const OutputFile file{path_from_text(base_folder), customer, job, category, file_name};
  const Expected<std::filesystem::path> saved = save_output_file(file, content);
  if (!saved) return answer_failure(saved.error());
  return answer_result(path_to_text(*saved));
}

}  // namespace kerfwise
