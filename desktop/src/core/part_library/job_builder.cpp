#include "core/part_library/job_builder.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <limits>
#include <map>
#include <memory>
#include <span>
#include <system_error>
#include <unordered_map>

#include "core/dxf/drawing_analysis.h"
#include "core/dxf/drawing_preparation.h"
#include "core/files/file_io.h"
#include "core/files/file_system.h"
#include "core/files/os_error.h"
#include "core/files/sanitize_path.h"
#include "core/part_library/drawing_file.h"
#include "core/part_library/job_cam_head.h"
#include "core/part_library/job_layout.h"
#include "core/part_library/job_names.h"
#include "core/part_library/store.h"
#include "core/text/path_text.h"
#include "core/text/unicode_white_space.h"

namespace kerfwise {
namespace {

namespace fs = std::filesystem;

using Groups = std::map<std::string, std::vector<ProductionLine>>;

using CamSources = std::unordered_map<const CopyTemplate*, CamSource>;

// Reads and analyses one stored copy and prepares it for repeating (scalable and written at full
// precision for the CAM form, `cam`); notes what it brings to a job's head.
Expected<std::unique_ptr<CopyTemplate>> load_stored_part(const fs::path& library_folder,
                                                         const PartBuildRequest& request,
                                                         CamSources& cam_sources, bool cam,
                                                         bool prepare) {
  const fs::path path = library_folder / sanitized_path_part(request.library_key);
  std::error_code error;
  if (path_info(path, error).kind == PathInfo::Kind::missing || error) {
    return fail("The stored DXF for part " + request.part_number +
                " is missing from the Part Library.");
  }
  Expected<FileBytes> text = read_utf8_file_bytes(path);
  Expected<DrawingFileText> decoded = prepare && !text ? read_drawing_file(path) : fail("");
  if (!text && !decoded) {
    return fail("Could not read " + request.part_number + ": " +
                (prepare ? decoded.error() : text.error()));
  }
  const Expected<AnalysedDrawing> analysed =
      analyze_job_drawing(text ? text->view() : decoded->text(), prepare);
  if (!analysed) {
    return fail("Could not read geometry for " + request.part_number + ": " + analysed.error());
  }
  const DrawingAnalysis* analysis = &analysed->analysis;
  if (analysis->far_coordinate) {
    return fail(request.part_number + ": " + far_coordinate_text(*analysis->far_coordinate));
  }
  if (!analysis->supported) {
    std::string message =
        request.part_number + " contains geometry Part Library v1 cannot safely translate.";
    for (const std::string& warning : analysis->warnings) message += " " + warning;
    return fail(std::move(message));
  }
  auto drawing = std::make_unique<CopyTemplate>(*analysis, cam);
  cam_sources.emplace(drawing.get(), describe_cam_source(*analysis));
  return drawing;
}

// Loads every request with a quantity, each stored drawing once, into its material group.
Expected<Groups> load_production_lines(
    const PartLibraryJob& job, const fs::path& library_folder,
    std::unordered_map<std::string, std::unique_ptr<CopyTemplate>>& loaded,
    CamSources& cam_sources) {
  Groups groups;
  for (const PartBuildRequest& request : job.requests) {
    if (request.quantity == 0) continue;
    auto found = loaded.find(request.library_key);
    if (found == loaded.end()) {
      Expected<std::unique_ptr<CopyTemplate>> drawing = load_stored_part(
          library_folder, request, cam_sources, job.dxf_for_cam, job.prepare_drawings);
      if (!drawing) return fail(drawing.error());
      found = loaded.emplace(request.library_key, std::move(*drawing)).first;
    }
    groups[part_job_material_group(request.material)].push_back(
        {found->second.get(), request.quantity, request.library_key, request.part_number});
  }
  return groups;
}

std::string mebibytes_text(double bytes) {
  // Rounded up to a tenth, so a build just over the limit never reads as the limit itself.
  const double tenths = std::ceil(bytes * 10 / (1024.0 * 1024.0)) / 10;
  std::array<char, 400> buffer;
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), tenths,
                                    std::chars_format::fixed, 1);
  return std::string(buffer.data(), result.ptr);
}

std::string too_large_text(double estimate) {
  return "This Part Library job would create about " + mebibytes_text(estimate) +
         " MiB of DXF text, more than the limit of " +
         std::to_string(kPartJobTextLimit / (1024 * 1024)) +
         " MiB. Reduce the quantities or split the job into smaller builds. No file was written.";
}

// The whole build's text must stay under the limit: the texts are held in memory together and
// handed to the page. This first estimate, from each copy's stored size, refuses most builds
// that are too large before any text is written; the layout's running count catches the rest.
std::optional<std::string> check_text_size(const Groups& groups) {
  double estimate = 0;
  for (const auto& [material, lines] : groups) estimate += estimate_job_text_size(lines);
  if (estimate <= static_cast<double>(kPartJobTextLimit)) return std::nullopt;
  return too_large_text(estimate);
}

constexpr std::int32_t kInches = 1;

// A drawing's units when it declares a length unit; unitless and unknown codes declare none.
std::optional<std::int32_t> declared_length_unit(const CamSource& source) {
  if (source.insunits && unit_length(*source.insunits)) return source.insunits;
  return std::nullopt;
}

// One unit for a group's file, the first that a drawing declares (inches when none does), and
// each line's scale to it. A drawing that declares none is taken to be in the file's unit.
// Answers the unit and the drawings converted, each named once.
std::int32_t settle_group_units(std::vector<ProductionLine>& lines, const CamSources& cam_sources,
                                std::vector<ConvertedDrawing>& converted) {
  std::optional<std::int32_t> unit;
  for (const ProductionLine& line : lines) {
    unit = declared_length_unit(cam_sources.at(line.drawing));
    if (unit) break;
  }
  const std::int32_t target = unit.value_or(kInches);
  const double target_length = *unit_length(target);
  for (ProductionLine& line : lines) {
    const std::optional<std::int32_t> own = declared_length_unit(cam_sources.at(line.drawing));
    if (!own || *own == target) continue;
    line.scale = *unit_length(*own) / target_length;
    const bool named = std::any_of(converted.begin(), converted.end(), [&](const auto& entry) {
      return entry.part_number == line.part_number;
    });
    if (!named) {
      converted.push_back({std::string(line.part_number), unit_name(*own), unit_name(target)});
    }
  }
  return target;
}

// Where the layout put the copies: each copy's measured extents, scaled and moved.
JobExtents placed_extents(std::span<const ProductionLine> lines,
                          std::span<const PlacedCopy> copies) {
  if (copies.empty()) return {};
  JobExtents extents{
      std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity(),
      -std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
  for (const PlacedCopy& copy : copies) {
    const ProductionLine& line = lines[copy.line];
    const CopyTemplate& drawing = *line.drawing;
    const double left = drawing.min_x() * line.scale + copy.x;
    const double right = drawing.max_x() * line.scale + copy.x;
    const double bottom = drawing.min_y() * line.scale + copy.y;
    const double top = drawing.max_y() * line.scale + copy.y;
    extents.min_x = std::min({extents.min_x, left, right});
    extents.max_x = std::max({extents.max_x, left, right});
    extents.min_y = std::min({extents.min_y, bottom, top});
    extents.max_y = std::max({extents.max_y, bottom, top});
  }
  return extents;
}

// Puts the head before the ENTITIES section of a finished group text and reads the whole text
// back. Answers the error text, or nullopt when it reads back as written.
std::optional<std::string> add_cam_head(std::string& text, std::span<const ProductionLine> lines,
                                        std::span<const PlacedCopy> copies,
                                        const CamSources& cam_sources, std::int32_t insunits) {
  std::vector<const CamSource*> sources;
  std::uint64_t entity_count = 0;
  for (const ProductionLine& line : lines) {
    const CamSource& source = cam_sources.at(line.drawing);
    sources.push_back(&source);
    entity_count += source.entity_count * line.quantity;
  }
  const CamJobHead head = cam_job_head(sources, insunits, placed_extents(lines, copies));
  text.insert(0, head.text);
  return check_cam_job_text(text, head.insunits, entity_count);
}

// A job without a head whose copies hold entities newer than R12 says which version they are,
// or readers take them for R12 and misplace them; a job that already has a head keeps it.
void declare_plain_job_version(std::string& text, std::span<const ProductionLine> lines,
                               const CamSources& cam_sources) {
  if (!text.starts_with("0\nSECTION\n2\nENTITIES\n")) return;
  std::vector<const CamSource*> sources;
  for (const ProductionLine& line : lines) sources.push_back(&cam_sources.at(line.drawing));
  if (const std::optional<std::string> version = plain_job_version(sources)) {
    declare_job_version(text, *version);
  }
}

struct SavedFile {
  std::string path;
  std::uintmax_t size = 0;
  bool replaced = false;  // a file of the same name was there before
};

// Writes one job DXF into the output folder tree and checks the file system's report of it.
Expected<SavedFile> save_job_file(const OutputFile& target, std::string_view text) {
  using Step = OutputWriteFailure::Step;
  // Whether a file of that name was there is asked before the write replaces it.
  std::error_code unknown;
  const fs::path planned = output_category_folder(target) / sanitized_path_part(target.file_name);
  const bool replaced = path_info(planned, unknown).kind == PathInfo::Kind::file && !unknown;
  auto written = write_output_file(target, text);
  if (const auto* failure = std::get_if<OutputWriteFailure>(&written)) {
    if (failure->step == Step::create_folder) {
      return fail("Could not create Part Library output folder " + path_to_text(failure->path) +
                  ": " + failure->error);
    }
    return fail("Could not save " + path_to_text(failure->path) + ": " + failure->error);
  }
  const fs::path& file = std::get<fs::path>(written);
  const std::string shown = path_to_text(file);
  std::error_code error;
  const PathInfo info = path_info(file, error);
  if (error) {
    return fail("Kerfwise wrote the DXF but could not verify " + shown + ": " +
                os_error_text(error));
  }
  if (info.kind != PathInfo::Kind::file) {
    return fail("Kerfwise attempted to save " + shown +
                ", but Windows did not report a file at that path.");
  }
  if (info.size == 0) return fail("Kerfwise created " + shown + ", but the file is empty.");
  return SavedFile{shown, info.size, replaced};
}

}  // namespace

Expected<std::vector<GeneratedFile>> build_part_library_job(const PartLibraryJob& job,
                                                            Platform& platform) {
  if (job.requests.empty()) return fail("No production-list parts were supplied.");
  const Expected<fs::path> library_folder = locate_part_library_folder(platform);
  if (!library_folder) return fail(library_folder.error());

  std::unordered_map<std::string, std::unique_ptr<CopyTemplate>> loaded;
  CamSources cam_sources;
  Expected<Groups> groups = load_production_lines(job, *library_folder, loaded, cam_sources);
  if (!groups) return fail(groups.error());
  if (const std::optional<std::string> too_large = check_text_size(*groups)) {
    return fail(*too_large);
  }

  const double spacing = std::isfinite(job.spacing) ? std::max(job.spacing, 0.25) : 3.0;
  std::vector<std::string> file_names;
  for (const auto& [material, lines] : *groups) {
    file_names.push_back(part_job_file_name(job.customer, job.job, material));
  }
  file_names = keep_file_names_apart(std::move(file_names));

  const bool saving = job.output_folder && !trim_white_space(*job.output_folder).empty();
  const fs::path output_folder = saving ? path_from_text(*job.output_folder) : fs::path();

  std::vector<GeneratedFile> files;
  std::size_t group_index = 0;
  std::uint64_t text_so_far = 0;
  for (auto& [material, lines] : *groups) {
    GeneratedFile file;
    file.material = material;
    file.file_name = file_names[group_index++];
    const std::int32_t insunits =
        job.dxf_for_cam ? settle_group_units(lines, cam_sources, file.converted) : kInches;
    LaidOutGroup group = lay_out_group(lines, spacing, kPartJobTextLimit - text_so_far);
    if (group.stopped) {
      return fail(too_large_text(static_cast<double>(text_so_far) + group.projected_size));
    }
    if (const std::optional<std::string> invalid = check_job_dxf_text(group.text)) {
      return fail(*invalid);
    }
    if (job.dxf_for_cam) {
      if (const std::optional<std::string> invalid =
              add_cam_head(group.text, lines, group.copies, cam_sources, insunits)) {
        return fail(*invalid);
      }
    }
    if (job.prepare_drawings) declare_utf8_job_text(group.text);
    if (!job.dxf_for_cam) declare_plain_job_version(group.text, lines, cam_sources);
    text_so_far += std::min<std::uint64_t>(group.text.size(), kPartJobTextLimit);
    file.content = std::move(group.text);
    file.pieces = group.pieces;
    file.unique_parts = lines.size();
    for (const ProductionLine& line : lines) {
      file.line_keys.emplace_back(line.library_key);
      file.line_scales.push_back(line.scale);
    }
    file.copies = std::move(group.copies);
    files.push_back(std::move(file));
  }
  // Saved only once every group is laid out, so a build refused on its size writes nothing.
  if (!saving) return files;
  for (GeneratedFile& file : files) {
    const Expected<SavedFile> saved = save_job_file(
        part_job_output_file(output_folder, job.customer, job.job, file.file_name), file.content);
    if (!saved) return fail(saved.error());
    file.saved_path = saved->path;
    file.bytes_written = saved->size;
    file.replaced = saved->replaced;
  }
  return files;
}

}  // namespace kerfwise
