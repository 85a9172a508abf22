#include "core/commands/commands.h"
#include "core/part_library/job_builder.h"

namespace kerfwise {

CommandAnswer build_part_library_job_command(CommandArgs& args, Platform& platform) {
  PartLibraryJob job;
  job.customer = args.string("customer");
  job.job = args.string("job");
  job.spacing = args.number("spacing");
  job.output_folder = args.string_or_null("outputFolder");
  for (ArgReader& item : args.objects("requests")) {
    PartBuildRequest& request = job.requests.emplace_back();
    request.library_key = item.string("libraryKey");
    request.part_number = item.string("partNumber");
    request.quantity = item.whole_number("quantity");
    request.material = item.string("material");
  }
  job.dxf_for_cam = args.boolean_or("dxfForCam", false);
  job.prepare_drawings = args.boolean_or("prepareDrawings", false);
  if (args.refusal()) return answer_refusal(*args.refusal());

  Expected<std::vector<GeneratedFile>> files = build_part_library_job(job, platform);
  if (!files) return answer_failure(files.error());

  nlohmann::ordered_json records = nlohmann::ordered_json::array();
  for (GeneratedFile& file : *files) {
    nlohmann::ordered_json record;
    record["material"] = std::move(file.material);
    record["fileName"] = std::move(file.file_name);
    record["content"] = std::move(file.content);
    record["pieces"] = file.pieces;
    record["uniqueParts"] = file.unique_parts;
    record["savedPath"] =
        file.saved_path ? nlohmann::ordered_json(*file.saved_path) : nlohmann::ordered_json();
    record["bytesWritten"] = file.bytes_written;
    record["replaced"] = file.replaced;
    nlohmann::ordered_json copies = nlohmann::ordered_json::array();
    for (const PlacedCopy& copy : file.copies) {
      nlohmann::ordered_json entry;
      entry["libraryKey"] = file.line_keys[copy.line];
      entry["x"] = copy.x;
      entry["y"] = copy.y;
      // A copy drawn in the file's unit rather than its drawing's own.
      if (file.line_scales[copy.line] != 1) entry["scale"] = file.line_scales[copy.line];
      copies.push_back(std::move(entry));
    }
    record["copies"] = std::move(copies);
    // Only a file that scaled drawings says so; every other record keeps its members.
    if (!file.converted.empty()) {
      nlohmann::ordered_json converted = nlohmann::ordered_json::array();
      for (const ConvertedDrawing& drawing : file.converted) {
        nlohmann::ordered_json entry;
        entry["partNumber"] = drawing.part_number;
        entry["fromUnits"] = drawing.from_units;
        entry["toUnits"] = drawing.to_units;
        converted.push_back(std::move(entry));
      }
      record["convertedDrawings"] = std::move(converted);
    }
    records.push_back(std::move(record));
  }
  return answer_result(std::move(records));
}

}  // namespace kerfwise
