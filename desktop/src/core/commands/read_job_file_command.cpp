#include "core/commands/commands.h"
#include "core/files/job_file.h"
#include "core/text/path_text.h"

namespace kerfwise {

CommandAnswer read_job_file_command(CommandArgs& args, Platform&) {
  const std::string path = args.string("path");
  if (args.refusal()) return answer_refusal(*args.refusal());

  Expected<std::optional<std::string>> text = read_job_file(path_from_text(path));
  if (!text) return answer_failure(text.error());
  if (!*text) return answer_result(nullptr);
  return answer_result(std::move(**text));
}

}  // namespace kerfwise
