#include "core/commands/commands.h"
#include "core/part_library/store.h"

namespace kerfwise {

CommandAnswer pick_and_store_part_files_command(CommandArgs& args, Platform& platform) {
  const bool prepare = args.boolean_or("prepareDrawings", false);
  if (args.refusal()) return answer_refusal(*args.refusal());
  const Expected<std::vector<StoredPart>> parts = pick_and_store_part_files(platform, prepare);
  if (!parts) return answer_failure(parts.error());

  nlohmann::ordered_json records = nlohmann::ordered_json::array();
  for (const StoredPart& part : *parts) {
    nlohmann::ordered_json record;
    if (part.refused) {
      record["fileName"] = part.file_name;
      record["partNumber"] = part.part_number;
      record["refused"] = *part.refused;
      records.push_back(std::move(record));
      continue;
    }
    record["libraryKey"] = part.library_key;
    record["fileName"] = part.file_name;
    record["partNumber"] = part.part_number;
    record["width"] = part.width;
    record["height"] = part.height;
    record["entityCount"] = static_cast<std::uint64_t>(part.entity_count);
    record["entityTypes"] = part.entity_types;
    record["warnings"] = part.warnings;
    record["supported"] = part.supported;
    record["units"] = part.units;
    records.push_back(std::move(record));
  }
  return answer_result(std::move(records));
}

}  // namespace kerfwise
