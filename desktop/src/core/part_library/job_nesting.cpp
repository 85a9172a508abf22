#include "core/part_library/job_nesting.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

#include "core/dxf/coordinate_text.h"
#include "core/dxf/entity_geometry.h"
#include "core/nesting/nester.h"
#include "core/sheet_layout/lay_out_sheets.h"

namespace kerfwise {
namespace {

using entity_values::Point;

constexpr std::string_view kJobHead = "0\nSECTION\n2\nENTITIES\n";
constexpr std::string_view kJobTail = "0\nENDSEC\n0\nEOF\n";

std::vector<Point> scaled_outline(const PartOutline& outline, double scale) {
  std::vector<Point> points = outline.outer;
  for (Point& p : points) {
    p.x *= scale;
    p.y *= scale;
  }
  return points;
}

NestSheet nest_sheet(const MaterialSheet& sheet, double tolerance) {
  NestSheet nest;
  nest.width = sheet.width;
  nest.length = sheet.length;
  nest.margin = sheet.margin;
  // The flattened outline lies within the tolerance of the drawing: two copies keep that much
  // more apart, so their curves do too.
  nest.spacing = sheet.spacing.value_or(0) + 2 * tolerance;
  nest.rotations = allowed_rotations(sheet);
  nest.simplify = std::max(tolerance, 1e-6);
  return nest;
}

// The copy of a line's box as the rectangle layout placed it.
PlacedCopy copy_of_rectangle(std::size_t line_index, const ProductionLine& line,
                             const PiecePlacement& placement) {
  const CopyTemplate& drawing = *line.drawing;
  const double s = line.scale;
  PlacedCopy copy;
  copy.line = line_index;
  if (placement.rotated) {
    // Turned a quarter: (x, y) becomes (-y, x).
    copy.rotation = 90;
    copy.x = placement.x + drawing.max_y() * s;
    copy.y = placement.y - drawing.min_x() * s;
  } else {
    copy.x = placement.x - drawing.min_x() * s;
    copy.y = placement.y - drawing.min_y() * s;
  }
  return copy;
}

Expected<std::vector<NestedSheetCopies>> lay_out_rectangles(std::span<const ProductionLine> lines,
                                                            const MaterialSheet& sheet) {
  SheetLayoutRequest request;
  request.sheets.push_back({sheet.width, sheet.length, std::nullopt});
  request.spacing = sheet.spacing.value_or(0);
  request.margin = sheet.margin;
  const std::vector<double> rotations = allowed_rotations(sheet);
  request.rotation = std::find(rotations.begin(), rotations.end(), 90.0) != rotations.end();
  request.time_limit_ms = 1000;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const ProductionLine& line = lines[i];
    SheetPiece& piece = request.pieces.emplace_back();
    piece.id = std::to_string(i);
    piece.width = line.drawing->width() * line.scale;
    piece.length = line.drawing->height() * line.scale;
    piece.quantity = line.quantity;
    piece.grain = !request.rotation;
  }
  Expected<SheetLayout> layout = lay_out_sheets(request);
  if (!layout) return fail(layout.error());
  std::vector<NestedSheetCopies> sheets;
  for (const LaidOutSheet& laid : layout->sheets) {
    NestedSheetCopies& out = sheets.emplace_back();
    for (const PiecePlacement& placement : laid.placements) {
      out.copies.push_back(copy_of_rectangle(placement.piece, lines[placement.piece], placement));
    }
  }
  return sheets;
}

void sort_copies(std::vector<PlacedCopy>& copies) {
  std::stable_sort(copies.begin(), copies.end(), [](const PlacedCopy& a, const PlacedCopy& b) {
    if (a.line != b.line) return a.line < b.line;
    if (a.y != b.y) return a.y < b.y;
    return a.x < b.x;
  });
}

void measure_use(std::vector<NestedSheetCopies>& sheets, std::span<const ProductionLine> lines,
                 const NestShapes& shapes, const MaterialSheet& sheet) {
  const double area = sheet.width * sheet.length;
  for (NestedSheetCopies& nested : sheets) {
    double used = 0;
    for (const PlacedCopy& copy : nested.copies) {
      const ProductionLine& line = lines[copy.line];
      used += shapes.at(line.drawing).outline.area * line.scale * line.scale;
    }
    nested.used = area > 0 ? used / area : 0;
  }
}

void append_line(std::string& out, double x0, double y0, double x1, double y1) {
  out += "0\nLINE\n8\n";
  out += kSheetLayer;
  out += '\n';
  for (const auto& [code, value] : std::array<std::pair<std::string_view, double>, 4>{
           {{"10", x0}, {"20", y0}, {"11", x1}, {"21", y1}}}) {
    out += code;
    out += '\n';
    append_coordinate_text(out, value);
    out += '\n';
  }
}

}  // namespace

std::string size_text(double value) {
  if (std::fabs(value - std::round(value)) < 0.001) {
    const double rounded = std::round(value);
    return std::to_string(static_cast<long long>(rounded == 0 ? 0 : rounded));
  }
  std::array<char, 64> buffer;
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                    std::chars_format::fixed, 3);
  std::string text(buffer.data(), result.ptr);
  while (text.ends_with('0')) text.pop_back();
  if (text.ends_with('.')) text.pop_back();
  return text;
}

std::vector<double> allowed_rotations(const MaterialSheet& sheet) {
  switch (sheet.rotation) {
    case SheetRotation::none:
      return {0};
    case SheetRotation::half:
      return {0, 180};
    case SheetRotation::quarter:
      if (sheet.grain) return {0, 180};
      return {0, 90, 180, 270};
    case SheetRotation::free: {
      if (sheet.grain) return {0, 180};
      std::vector<double> turns;
      for (int degrees = 0; degrees < 360; degrees += 30) turns.push_back(degrees);
      return turns;
    }
  }
  return {0};
}

MaterialSheet material_sheet(const NestingSettings& settings, std::string_view group,
                             double job_spacing) {
  for (const MaterialSheet& sheet : settings.materials) {
    if (sheet.material == group) {
      MaterialSheet settled = sheet;
      if (!settled.spacing) settled.spacing = job_spacing;
      return settled;
    }
  }
  MaterialSheet fallback;
  fallback.material = std::string(group);
  fallback.spacing = job_spacing;
  return fallback;
}

std::optional<std::string> find_part_too_large(std::span<const ProductionLine> lines,
                                               const NestShapes& shapes,
                                               const MaterialSheet& sheet) {
  const NestSheet nest = nest_sheet(sheet, 0);
  for (const ProductionLine& line : lines) {
    const std::vector<Point> outline = scaled_outline(shapes.at(line.drawing).outline, line.scale);
    if (fits_sheet(outline, nest)) continue;
    std::string message = "Part " + std::string(line.part_number);
    if (!line.file_name.empty()) message += " (" + std::string(line.file_name) + ")";
    message += " is too large for a " + size_text(sheet.width) + " x " + size_text(sheet.length) +
               " sheet";
    if (sheet.margin > 0) message += " less its " + size_text(sheet.margin) + " trim";
    return message + ".";
  }
  return std::nullopt;
}

Expected<NestedGroup> nest_group(std::span<const ProductionLine> lines, const NestShapes& shapes,
                                 const MaterialSheet& sheet, double tolerance,
                                 std::chrono::steady_clock::time_point deadline) {
  const NestSheet nest = nest_sheet(sheet, tolerance);
  std::vector<NestItem> items;
  for (const ProductionLine& line : lines) {
    items.push_back({scaled_outline(shapes.at(line.drawing).outline, line.scale), line.quantity});
  }
  NestOutcome outcome = nest_items(nest, items, deadline);
  Expected<std::vector<NestedSheetCopies>> rectangles = lay_out_rectangles(lines, sheet);

  NestedGroup group;
  const bool nest_wins =
      outcome.complete && (!rectangles || outcome.sheets.size() <= rectangles->size());
  if (nest_wins) {
    for (const NestedSheet& nested : outcome.sheets) {
      NestedSheetCopies& out = group.sheets.emplace_back();
      for (const NestPlacement& placement : nested.placements) {
        out.copies.push_back({placement.item, placement.x, placement.y, placement.rotation});
      }
    }
  } else if (rectangles) {
    group.sheets = std::move(*rectangles);
    group.by_rectangles = true;
  } else {
    return fail(rectangles.error());
  }
  for (NestedSheetCopies& nested : group.sheets) sort_copies(nested.copies);
  measure_use(group.sheets, lines, shapes, sheet);
  return group;
}

std::string nested_sheet_text(std::span<const ProductionLine> lines, const NestShapes& shapes,
                              const MaterialSheet& sheet, std::span<const PlacedCopy> copies) {
  std::string text(kJobHead);
  for (const PlacedCopy& copy : copies) {
    const ProductionLine& line = lines[copy.line];
    if (copy.rotation == 0) {
      line.drawing->append_copy(text, copy.x, copy.y, line.scale);
    } else {
      shapes.at(line.drawing).turned->append_copy(text, copy.rotation, line.scale, copy.x, copy.y);
    }
  }
  append_line(text, 0, 0, sheet.width, 0);
  append_line(text, sheet.width, 0, sheet.width, sheet.length);
  append_line(text, sheet.width, sheet.length, 0, sheet.length);
  append_line(text, 0, sheet.length, 0, 0);
  text += kJobTail;
  return text;
}

}  // namespace kerfwise
