// The bridge's side of the Part Library job builder: arguments in, records or one text out.
#include "core/commands.h"
#include "core/part_library_job.h"
#include "core/part_library_job_args.h"

namespace kerfwise {

CommandAnswer build_part_library_job_command(const CommandArgs& args, Platform& platform) {
  Expected<PartLibraryJob> job = read_part_library_job_args(args);
  if (!job) return answer_refusal(job.error());
  Expected<nlohmann::ordered_json> records = build_part_library_job(*job, platform);
  if (!records) return answer_failure(records.error());
  return answer_result(std::move(*records));
}

}  // namespace kerfwise
