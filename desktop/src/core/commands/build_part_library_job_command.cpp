#include <cmath>

#include "core/commands/commands.h"
#include "core/part_library/job_builder.h"
#include "core/part_library/job_names.h"

namespace kerfwise {
namespace {

// "none", "half", "quarter" or "free"; anything else is refused.
SheetRotation read_rotation(ArgReader& item, std::optional<std::string>& refusal) {
  const std::optional<std::string> text = item.string_or_null("rotation");
  if (!text || *text == "quarter") return SheetRotation::quarter;
  if (*text == "none") return SheetRotation::none;
  if (*text == "half") return SheetRotation::half;
  if (*text == "free") return SheetRotation::free;
  if (!refusal) {
    refusal = "invalid args `materials` for command `build_part_library_job`: rotation \"" + *text +
              "\" is none of \"none\", \"half\", \"quarter\", \"free\"";
  }
  return SheetRotation::quarter;
}

// Sizes that are no positive lengths cannot be nested on.
std::optional<std::string> check_sheet(const MaterialSheet& sheet) {
  const bool sized = std::isfinite(sheet.width) && std::isfinite(sheet.length) && sheet.width > 0 &&
                     sheet.length > 0;
  const bool trimmed = std::isfinite(sheet.margin) && sheet.margin >= 0 &&
                       2 * sheet.margin < std::min(sheet.width, sheet.length);
  if (sized && trimmed) return std::nullopt;
  return "The sheet of " + sheet.material + " (" + size_text(sheet.width) + " x " +
         size_text(sheet.length) + ", trim " + size_text(sheet.margin) +
         ") leaves no room to nest on.";
}

}  // namespace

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
    request.file_name = item.string_or_null("fileName").value_or("");
  }
  job.dxf_for_cam = args.boolean_or("dxfForCam", false);
  job.prepare_drawings = args.boolean_or("prepareDrawings", false);
  job.nest_on_sheets = args.boolean_or("nestOnSheets", false);
  std::optional<std::string> rotation_refusal;
  if (job.nest_on_sheets) {
    for (ArgReader& item : args.objects("materials")) {
      MaterialSheet& sheet = job.nesting.materials.emplace_back();
      sheet.material = part_job_material_group(item.string("material"));
      ArgReader size = item.object("sheet");
      sheet.width = size.number("width");
      sheet.length = size.number("length");
      sheet.margin = item.number_or_null("margin").value_or(0);
      sheet.spacing = item.number_or_null("spacing");
      if (sheet.spacing && !(std::isfinite(*sheet.spacing) && *sheet.spacing >= 0)) {
        sheet.spacing.reset();
      }
      sheet.rotation = read_rotation(item, rotation_refusal);
      sheet.grain = item.boolean_or("grain", false);
    }
    job.nesting.tolerance =
        args.number_or_null("flatteningTolerance").value_or(kDefaultFlatteningTolerance);
    job.nesting.time_limit_seconds = args.number_or_null("nestTimeLimit").value_or(8);
  }
  if (args.refusal()) return answer_refusal(*args.refusal());
  if (rotation_refusal) return answer_refusal(*rotation_refusal);
  for (const MaterialSheet& sheet : job.nesting.materials) {
    if (const std::optional<std::string> unusable = check_sheet(sheet)) {
      return answer_failure(*unusable);
    }
  }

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
      if (file.sheet) entry["rotation"] = copy.rotation;
      copies.push_back(std::move(entry));
    }
    record["copies"] = std::move(copies);
    if (file.sheet) {
      nlohmann::ordered_json sheet;
      sheet["index"] = file.sheet->index;
      sheet["count"] = file.sheet->count;
      sheet["width"] = file.sheet->width;
      sheet["length"] = file.sheet->length;
      sheet["margin"] = file.sheet->margin;
      sheet["used"] = file.sheet->used;
      record["sheet"] = std::move(sheet);
      record["nesting"] = file.by_rectangles ? "rectangles" : "outlines";
      if (!file.nested_by_box.empty()) record["nestedByBox"] = file.nested_by_box;
    }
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
