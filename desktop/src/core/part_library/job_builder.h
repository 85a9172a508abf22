// The Part Library job builder: repeats stored part drawings by their quantities, one job DXF
// per material, and saves and checks each file in the output folder tree.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/expected.h"
#include "core/part_library/job_layout.h"
#include "core/part_library/job_nesting.h"
#include "core/platform.h"

namespace kerfwise {

struct PartBuildRequest {
  std::string library_key;
  std::string part_number;  // only for messages
  std::uint32_t quantity = 0;
  std::string material;
  std::string file_name = {};  // the stored part's file name, only for messages; may be empty
};

struct PartLibraryJob {
  std::string customer;
  std::string job;
  double spacing = 0;
  std::optional<std::string> output_folder;
  std::vector<PartBuildRequest> requests;
  // Each job DXF opens with a HEADER (version, one unit, extents) and LTYPE and LAYER tables;
  // drawings that declare other units than the first of their material are scaled to it.
  bool dxf_for_cam = false;
  // Drawings are prepared for cutting (dxf/drawing_preparation.h): blocks exploded, annotation
  // left out, true sizes, code pages read.
  bool prepare_drawings = false;
  // Each material's copies nested on its sheets (job_nesting.h), one job DXF per sheet.
  bool nest_on_sheets = false;
  NestingSettings nesting = {};
};

// Above this many bytes of DXF text a build is refused before anything is laid out or written,
// rather than running out of memory.
inline constexpr std::uint64_t kPartJobTextLimit = std::uint64_t{256} * 1024 * 1024;

// A drawing whose copies were scaled from its own units to the job file's.
struct ConvertedDrawing {
  std::string part_number;
  std::string from_units;
  std::string to_units;
};

// One job DXF: the copies of one material, laid out, and where it was saved.
struct GeneratedFile {
  std::string material;
  std::string file_name;
  std::string content;
  std::uint64_t pieces = 0;
  std::uint64_t unique_parts = 0;
  // The library key of each production line, and each copy as placed, in file order.
  std::vector<std::string> line_keys;
  std::vector<double> line_scales;  // each line's scale from its drawing's units to the file's
  std::vector<PlacedCopy> copies;
  // With the CAM head, the drawings that declared other units than the file and were scaled.
  std::vector<ConvertedDrawing> converted;
  std::optional<std::string> saved_path;  // nullopt when no output folder was given
  std::uint64_t bytes_written = 0;
  bool replaced = false;  // the save replaced an earlier file of the same name
  // A nested job's sheet: its place among its material's sheets, its size and how much of it
  // the copies' outlines cover.
  struct Sheet {
    std::size_t index = 0;  // from 1
    std::size_t count = 0;
    double width = 0;
    double length = 0;
    double margin = 0;
    double used = 0;
  };
  std::optional<Sheet> sheet;
  bool by_rectangles = false;              // nested by the copies' bounding rectangles
  std::vector<std::string> nested_by_box;  // part numbers of drawings without a closed outline
};

// Answers one generated file per material in byte order of the material text, or the first
// failure. Stored drawings are found in the Part Library folder under the platform's data folder.
Expected<std::vector<GeneratedFile>> build_part_library_job(const PartLibraryJob& job,
                                                            Platform& platform);

}  // namespace kerfwise
