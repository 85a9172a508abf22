// Part Library copies nested on sheets by their outlines (nesting/nester.h), or by their
// bounding rectangles when that takes fewer sheets, and each sheet written as one job DXF text.
// Pure: no file access.
#pragma once

#include <chrono>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/expected.h"
#include "core/nesting/part_outline.h"
#include "core/part_library/job_layout.h"
#include "core/part_library/turned_copy.h"

namespace kerfwise {

enum class SheetRotation : std::uint8_t { none, half, quarter, free };

// One material's sheets, as the request gives them.
struct MaterialSheet {
  std::string material;  // trimmed, as the groups are named
  double width = 49;
  double length = 97;
  double margin = 0;
  std::optional<double> spacing;  // the job's spacing when absent
  SheetRotation rotation = SheetRotation::quarter;
  bool grain = false;
};

struct NestingSettings {
  std::vector<MaterialSheet> materials;
  double tolerance = kDefaultFlatteningTolerance;
  double time_limit_seconds = 8;
};

inline constexpr double kMostNestTimeSeconds = 60;

// The turns a material allows, in degrees.
std::vector<double> allowed_rotations(const MaterialSheet& sheet);

// The sheet of a material group: its entry, or the default sheet with the job's spacing.
MaterialSheet material_sheet(const NestingSettings& settings, std::string_view group,
                             double job_spacing);

// What nesting needs of one stored drawing: its outline and its copies turned.
struct NestShape {
  PartOutline outline;
  std::unique_ptr<TurnedCopyTemplate> turned;
};
using NestShapes = std::unordered_map<const CopyTemplate*, NestShape>;

// "Part 12 (Bracket.dxf) is too large for a 49 x 97 sheet." for the first line whose outline
// fits the sheet less its trim in none of the allowed turns; nullopt when all fit.
std::optional<std::string> find_part_too_large(std::span<const ProductionLine> lines,
                                               const NestShapes& shapes,
                                               const MaterialSheet& sheet);

struct NestedSheetCopies {
  std::vector<PlacedCopy> copies;  // in file order
  double used = 0;                 // the copies' outline area over the sheet's area
};

struct NestedGroup {
  std::vector<NestedSheetCopies> sheets;
  bool by_rectangles = false;  // laid out by the copies' bounding rectangles
};

// Nests a group's copies (every line must fit), by outline until `deadline`; falls back on the
// rectangle layout when that uses fewer sheets or the nest did not place every copy. Fails only
// when neither places every copy.
Expected<NestedGroup> nest_group(std::span<const ProductionLine> lines, const NestShapes& shapes,
                                 const MaterialSheet& sheet, double tolerance,
                                 std::chrono::steady_clock::time_point deadline);

// One sheet's job DXF text: its copies, then the sheet's outline on SHEET.
std::string nested_sheet_text(std::span<const ProductionLine> lines, const NestShapes& shapes,
                              const MaterialSheet& sheet, std::span<const PlacedCopy> copies);

// A number as the page writes sizes: an integer bare, else up to three decimals.
std::string size_text(double value);

}  // namespace kerfwise
