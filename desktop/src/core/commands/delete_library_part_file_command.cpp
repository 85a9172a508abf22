#include "core/commands/commands.h"
#include "core/part_library/store.h"

namespace kerfwise {

CommandAnswer delete_library_part_file_command(CommandArgs& args, Platform& platform) {
  const std::string key = args.string("libraryKey");
  if (args.refusal()) return answer_refusal(*args.refusal());

  // A key with no stored copy is no failure: the page only wants the copy gone.
  const Expected<bool> removed = delete_library_part_file(platform, key);
  if (!removed) return answer_failure(removed.error());
  return answer_result(nullptr);
}

}  // namespace kerfwise
