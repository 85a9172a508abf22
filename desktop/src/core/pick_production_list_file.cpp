/*
 * Lets the user choose one spreadsheet export and answers its name with its whole text, unparsed.
 */
#include "core/commands.h"
#include "core/file_io.h"
#include "core/path_text.h"

namespace kerfwise {

CommandAnswer pick_production_list_file_command(const CommandArgs&, Platform& platform) {
  const auto chosen = platform.pick_file("Import Part Production List",
                                         {{"Spreadsheet Export", {"csv", "tsv", "txt"}}});
  // Cancelling is a normal outcome, so it answers null rather than a failure.
  if (!chosen) return answer_result(nullptr);

  const std::filesystem::path name = chosen->filename();
  auto content = read_utf8_file(*chosen);
  if (!content) return answer_failure(content.error());

  nlohmann::ordered_json record;
  // The fallback covers a chosen path without a last component.
  record["fileName"] = name.empty() ? std::string("Production List") : path_to_text(name);
  record["content"] = std::move(*content);
  return answer_result(std::move(record));
}

}  // namespace kerfwise
