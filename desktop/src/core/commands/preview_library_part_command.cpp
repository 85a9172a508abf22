#include "core/commands/commands.h"
#include "core/part_library/part_preview.h"

namespace kerfwise {

CommandAnswer preview_library_part_command(CommandArgs& args, Platform& platform) {
  const std::string key = args.string("libraryKey");
  const bool prepare = args.boolean_or("prepareDrawings", false);
  if (args.refusal()) return answer_refusal(*args.refusal());

  const Expected<DrawingPreview> preview = preview_library_part(platform, key, prepare);
  if (!preview) return answer_failure(preview.error());

  nlohmann::ordered_json record;
  record["minX"] = preview->min_x;
  record["minY"] = preview->min_y;
  record["width"] = preview->width;
  record["height"] = preview->height;
  record["path"] = preview->path;
  record["boxes"] = preview->boxes;
  record["points"] = preview->points;
  record["notDrawn"] = preview->not_drawn;
  record["complete"] = preview->complete;
  if (preview->outline) {
    record["outline"] = {{"width", preview->outline->width},
                         {"height", preview->outline->height},
                         {"closed", preview->outline->closed}};
  }
  return answer_result(std::move(record));
}

}  // namespace kerfwise
