#include "core/commands/commands.h"
#include "core/files/production_list_file.h"

namespace kerfwise {

CommandAnswer pick_production_list_file_command(CommandArgs&, Platform& platform) {
  Expected<std::optional<ProductionListFile>> picked = pick_production_list_file(platform);
  if (!picked) return answer_failure(picked.error());
  if (!*picked) return answer_result(nullptr);

  nlohmann::ordered_json record;
  record["fileName"] = std::move((*picked)->file_name);
  record["content"] = std::move((*picked)->content);
  return answer_result(std::move(record));
}

}  // namespace kerfwise
