#include "core/commands/commands.h"
#include "core/text/path_text.h"

namespace kerfwise {

CommandAnswer pick_output_folder_command(CommandArgs&, Platform& platform) {
  const auto folder = platform.pick_folder("Choose Kerfwise Output Folder");
  if (!folder) return answer_result(nullptr);
  return answer_result(path_to_text(*folder));
}

}  // namespace kerfwise
