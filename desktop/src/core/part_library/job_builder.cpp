#include "core/part_library/job_builder.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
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
#include "core/nesting/part_outline.h"
#include "core/part_library/drawing_file.h"
#include "core/part_library/job_cam_head.h"
#include "core/part_library/job_layout.h"
#include "core/part_library/job_names.h"
#include "core/part_library/job_nesting.h"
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
// What a copy keeps of its drawing's table references in a job of this form.
CopyReferences copy_references(const DrawingAnalysis& analysis, bool cam, bool nest) {
  CopyReferences references;
  references.styles = cam;
  if (cam) {
    for (const auto& linetype : analysis.drawing.linetypes) {
      references.linetypes.emplace_back(linetype.name);
    }
  }
  references.rename_job_layers = nest;
  return references;
}

Expected<std::unique_ptr<CopyTemplate>> load_stored_part(const fs::path& library_folder,
                                                         const PartBuildRequest& request,
                                                         CamSources& cam_sources, bool cam,
                                                         bool prepare, const PartLibraryJob& job,
                                                         NestShapes& shapes) {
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
  const CopyReferences references = copy_references(*analysis, cam, job.nest_on_sheets);
  auto drawing = std::make_unique<CopyTemplate>(*analysis, cam, references);
  CamSource source = describe_cam_source(*analysis);
  if (job.nest_on_sheets) {
    for (CamSource::Layer& layer : source.layers) {
      if (is_job_layer(layer.name)) layer.name = renamed_layer(layer.name);
    }
    NestShape& shape = shapes[drawing.get()];
    shape.outline = part_outline(*analysis, job.nesting.tolerance);
    shape.turned = std::make_unique<TurnedCopyTemplate>(*analysis, references, cam);
  }
  cam_sources.emplace(drawing.get(), std::move(source));
  return drawing;
}

// Loads every request with a quantity, each stored drawing once, into its material group.
Expected<Groups> load_production_lines(
    const PartLibraryJob& job, const fs::path& library_folder,
    std::unordered_map<std::string, std::unique_ptr<CopyTemplate>>& loaded, CamSources& cam_sources,
    NestShapes& shapes) {
  Groups groups;
  for (const PartBuildRequest& request : job.requests) {
    if (request.quantity == 0) continue;
    auto found = loaded.find(request.library_key);
    if (found == loaded.end()) {
      Expected<std::unique_ptr<CopyTemplate>> drawing = load_stored_part(
          library_folder, request, cam_sources, job.dxf_for_cam, job.prepare_drawings, job, shapes);
      if (!drawing) return fail(drawing.error());
      found = loaded.emplace(request.library_key, std::move(*drawing)).first;
    }
    groups[part_job_material_group(request.material)].push_back(
        {found->second.get(), request.quantity, request.library_key, request.part_number, 1,
         request.file_name});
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

// The head of one nested sheet: the drawings with copies on it and the sheet's own layer; its
// extents are the sheet's.
std::optional<std::string> add_nested_cam_head(std::string& text,
                                               std::span<const ProductionLine> lines,
                                               std::span<const PlacedCopy> copies,
                                               const CamSources& cam_sources, std::int32_t insunits,
                                               double width, double length) {
  CamSource sheet;
  sheet.layers.push_back({std::string(kSheetLayer), std::nullopt});
  sheet.version = "AC1009";
  std::vector<const CamSource*> sources;
  std::vector<bool> used(lines.size(), false);
  std::uint64_t entity_count = 4;  // the sheet's outline
  for (const PlacedCopy& copy : copies) {
    const CamSource& source = cam_sources.at(lines[copy.line].drawing);
    entity_count += source.entity_count;
    if (!used[copy.line]) sources.push_back(&source);
    used[copy.line] = true;
  }
  sources.push_back(&sheet);
  const CamJobHead head = cam_job_head(sources, insunits, {0, 0, width, length});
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

// Saves every file in order; answers the first failure.
std::optional<std::string> save_files(const PartLibraryJob& job, const fs::path& output_folder,
                                      std::vector<GeneratedFile>& files) {
  for (GeneratedFile& file : files) {
    const Expected<SavedFile> saved = save_job_file(
        part_job_output_file(output_folder, job.customer, job.job, file.file_name), file.content);
    if (!saved) return saved.error();
    file.saved_path = saved->path;
    file.bytes_written = saved->size;
    file.replaced = saved->replaced;
  }
  return std::nullopt;
}

// "<name> - Sheet k of n.dxf" from a group's "<name>.dxf".
std::string sheet_file_name(const std::string& group_name, std::size_t index, std::size_t count) {
  const std::string stem =
      group_name.ends_with(".dxf") ? group_name.substr(0, group_name.size() - 4) : group_name;
  return stem + " - Sheet " + std::to_string(index) + " of " + std::to_string(count) + ".dxf";
}

// Every group nested on its material's sheets and each sheet written: parts too large for
// their sheets refuse the build before anything is nested.
Expected<std::vector<GeneratedFile>> build_nested_files(const PartLibraryJob& job, Groups& groups,
                                                        const CamSources& cam_sources,
                                                        const NestShapes& shapes, double spacing) {
  std::vector<MaterialSheet> sheets;
  std::vector<std::vector<ConvertedDrawing>> converted(groups.size());
  std::vector<std::int32_t> units;
  for (auto& [material, lines] : groups) {
    // Copies are nested at the size they are written in.
    units.push_back(job.dxf_for_cam
                        ? settle_group_units(lines, cam_sources, converted[sheets.size()])
                        : kInches);
    sheets.push_back(material_sheet(job.nesting, material, spacing));
    if (const std::optional<std::string> too_large =
            find_part_too_large(lines, shapes, sheets.back())) {
      return fail(*too_large);
    }
  }
  const double seconds = std::clamp(
      std::isfinite(job.nesting.time_limit_seconds) ? job.nesting.time_limit_seconds : 8.0, 0.0,
      kMostNestTimeSeconds);
  const auto end = std::chrono::steady_clock::now() +
                   std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                       std::chrono::duration<double>(seconds));
  std::vector<NestedGroup> nested;
  std::size_t group_index = 0;
  for (auto& [material, lines] : groups) {
    // Each group gets an even share of the time left.
    const auto now = std::chrono::steady_clock::now();
    const auto left = groups.size() - group_index;
    const auto deadline = now + (end > now ? (end - now) / static_cast<long>(left) : end - end);
    Expected<NestedGroup> group =
        nest_group(lines, shapes, sheets[group_index], job.nesting.tolerance, deadline);
    if (!group) return fail(group.error());
    nested.push_back(std::move(*group));
    ++group_index;
  }

  std::vector<std::string> names;
  group_index = 0;
  for (const auto& [material, lines] : groups) {
    const std::string name = part_job_file_name(job.customer, job.job, material);
    const std::size_t count = nested[group_index++].sheets.size();
    for (std::size_t k = 1; k <= count; ++k) names.push_back(sheet_file_name(name, k, count));
  }
  names = keep_file_names_apart(std::move(names));

  std::vector<GeneratedFile> files;
  std::uint64_t text_so_far = 0;
  std::size_t name_index = 0;
  group_index = 0;
  for (auto& [material, lines] : groups) {
    const MaterialSheet& sheet = sheets[group_index];
    const std::int32_t insunits = units[group_index];
    const std::vector<ConvertedDrawing>& group_converted = converted[group_index];
    const NestedGroup& group = nested[group_index++];
    for (std::size_t k = 0; k < group.sheets.size(); ++k) {
      const NestedSheetCopies& laid = group.sheets[k];
      GeneratedFile file;
      file.material = material;
      file.file_name = names[name_index++];
      file.content = nested_sheet_text(lines, shapes, sheet, laid.copies);
      if (const std::optional<std::string> invalid = check_job_dxf_text(file.content)) {
        return fail(*invalid);
      }
      if (job.dxf_for_cam) {
        if (const std::optional<std::string> invalid =
                add_nested_cam_head(file.content, lines, laid.copies, cam_sources, insunits,
                                    sheet.width, sheet.length)) {
          return fail(*invalid);
        }
      }
      if (job.prepare_drawings) declare_utf8_job_text(file.content);
      if (!job.dxf_for_cam) declare_plain_job_version(file.content, lines, cam_sources);
      text_so_far += file.content.size();
      if (text_so_far > kPartJobTextLimit) {
        return fail(too_large_text(static_cast<double>(text_so_far)));
      }
      std::vector<bool> on_sheet(lines.size(), false);
      for (const PlacedCopy& copy : laid.copies) on_sheet[copy.line] = true;
      for (std::size_t i = 0; i < lines.size(); ++i) {
        file.line_keys.emplace_back(lines[i].library_key);
        file.line_scales.push_back(lines[i].scale);
        if (!on_sheet[i]) continue;
        ++file.unique_parts;
        const std::string number(lines[i].part_number);
        if (!shapes.at(lines[i].drawing).outline.closed &&
            std::find(file.nested_by_box.begin(), file.nested_by_box.end(), number) ==
                file.nested_by_box.end()) {
          file.nested_by_box.push_back(number);
        }
      }
      file.pieces = laid.copies.size();
      file.copies = laid.copies;
      file.converted = group_converted;
      file.sheet = GeneratedFile::Sheet{k + 1,        group.sheets.size(), sheet.width,
                                        sheet.length, sheet.margin,        laid.used};
      file.by_rectangles = group.by_rectangles;
      files.push_back(std::move(file));
    }
  }
  return files;
}

}  // namespace

Expected<std::vector<GeneratedFile>> build_part_library_job(const PartLibraryJob& job,
                                                            Platform& platform) {
  if (job.requests.empty()) return fail("No production-list parts were supplied.");
  const Expected<fs::path> library_folder = locate_part_library_folder(platform);
  if (!library_folder) return fail(library_folder.error());

  std::unordered_map<std::string, std::unique_ptr<CopyTemplate>> loaded;
  CamSources cam_sources;
  NestShapes shapes;
  Expected<Groups> groups =
      load_production_lines(job, *library_folder, loaded, cam_sources, shapes);
  if (!groups) return fail(groups.error());
  if (const std::optional<std::string> too_large = check_text_size(*groups)) {
    return fail(*too_large);
  }

  const double spacing = std::isfinite(job.spacing) ? std::max(job.spacing, 0.25) : 3.0;
  const bool saving = job.output_folder && !trim_white_space(*job.output_folder).empty();
  const fs::path output_folder = saving ? path_from_text(*job.output_folder) : fs::path();
  if (job.nest_on_sheets) {
    Expected<std::vector<GeneratedFile>> files =
        build_nested_files(job, *groups, cam_sources, shapes, spacing);
    if (!files || !saving) return files;
    if (const std::optional<std::string> failure = save_files(job, output_folder, *files)) {
      return fail(*failure);
    }
    return files;
  }
  std::vector<std::string> file_names;
  for (const auto& [material, lines] : *groups) {
    file_names.push_back(part_job_file_name(job.customer, job.job, material));
  }
  file_names = keep_file_names_apart(std::move(file_names));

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
  if (const std::optional<std::string> failure = save_files(job, output_folder, files)) {
    return fail(*failure);
  }
  return files;
}

}  // namespace kerfwise
