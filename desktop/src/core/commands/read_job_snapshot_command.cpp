#include "core/commands/commands.h"
#include "core/files/job_snapshot.h"

namespace kerfwise {

CommandAnswer read_job_snapshot_command(CommandArgs&, Platform& platform) {
  const Expected<std::optional<std::string>> content = read_job_snapshot(platform);
  if (!content) return answer_failure(content.error());
  if (!*content) return answer_result(nullptr);
  return answer_result(**content);
}

}  // namespace kerfwise
