#include "core/commands/commands.h"
#include "core/files/save_output_file.h"
#include "core/text/base64.h"
#include "core/text/path_text.h"

namespace kerfwise {

CommandAnswer save_output_file_command(CommandArgs& args, Platform&) {
  const std::string base_folder = args.string("baseFolder");
  const std::string customer = args.string("customer");
  const std::string job = args.string("job");
  const std::string category = args.string("category");
  const std::string file_name = args.string("fileName");
  // Text comes as `content`; binary files (a workbook) as `contentBase64` instead.
  const std::optional<std::string> base64 = args.string_or_null("contentBase64");
  std::string content = base64 ? std::string() : args.string("content");
  if (base64 && args.string_or_null("content")) {
    return answer_refusal(
        "invalid args for command `save_output_file`: give `content` or `contentBase64`, not both");
  }
  if (args.refusal()) return answer_refusal(*args.refusal());
  if (base64) {
    std::optional<std::string> bytes = base64_decode(*base64);
    if (!bytes) {
      return answer_refusal(
          "invalid args `contentBase64` for command `save_output_file`: not base64 text");
    }
    content = std::move(*bytes);
  }

  const OutputFile file{path_from_text(base_folder), customer, job, category, file_name};
  const Expected<std::filesystem::path> saved = save_output_file(file, content);
  if (!saved) return answer_failure(saved.error());
  return answer_result(path_to_text(*saved));
}

}  // namespace kerfwise
