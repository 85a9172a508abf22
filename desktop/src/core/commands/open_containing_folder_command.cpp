#include "core/commands/commands.h"
#include "core/files/open_containing_folder.h"
#include "core/text/path_text.h"

namespace kerfwise {

CommandAnswer open_containing_folder_command(CommandArgs& args, Platform& platform) {
  const std::string path = args.string("path");
  if (args.refusal()) return answer_refusal(*args.refusal());

  const Expected<std::filesystem::path> opened =
      open_containing_folder(path_from_text(path), platform);
  if (!opened) return answer_failure(opened.error());
  return answer_result(nullptr);
}

}  // namespace kerfwise
