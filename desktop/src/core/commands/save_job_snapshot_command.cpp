#include "core/commands/commands.h"
#include "core/files/job_snapshot.h"

namespace kerfwise {

CommandAnswer save_job_snapshot_command(CommandArgs& args, Platform& platform) {
  const std::string content = args.string("content");
  if (args.refusal()) return answer_refusal(*args.refusal());

  if (const auto failure = write_job_snapshot(platform, content)) return answer_failure(*failure);
  return answer_result(nullptr);
}

}  // namespace kerfwise
