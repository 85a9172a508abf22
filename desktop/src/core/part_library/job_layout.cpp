#include "core/part_library/job_layout.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "core/dxf/coordinate_text.h"
#include "core/dxf/entity_geometry.h"
#include "core/memory/huge_pages.h"
#include "core/text/ascii.h"
#include "core/text/unicode_white_space.h"

namespace kerfwise {
namespace {

constexpr std::string_view kJobHead = "0\nSECTION\n2\nENTITIES\n";
constexpr std::string_view kJobTail = "0\nENDSEC\n0\nEOF\n";
constexpr std::size_t kRowLength = 8;

// Handles and object references: copies must not share them.
bool is_dropped_code(std::int32_t code) {
  return code == 5 || code == 105 || (code >= 330 && code <= 369);
}

bool is_styled_type(std::string_view type) {
  return type == "TEXT" || type == "MTEXT" || type == "ATTDEF" || type == "ATTRIB";
}

bool is_implied_linetype(std::string_view name) {
  return equals_ignoring_ascii_case(name, "BYLAYER") ||
         equals_ignoring_ascii_case(name, "BYBLOCK") ||
         equals_ignoring_ascii_case(name, "CONTINUOUS");
}

}  // namespace

bool is_job_layer(std::string_view name) {
  return equals_ignoring_ascii_case(trim_white_space(name), kSheetLayer);
}

std::string renamed_layer(std::string_view name) {
  return "PART-" + std::string(trim_white_space(name));
}

PairFate copy_pair_fate(const CopyReferences& references, std::string_view type,
                        const GroupPair& pair) {
  if (pair.code == 7 && is_styled_type(type)) {
    const std::string_view style = trim_white_space(pair.value);
    if (references.styles || equals_ignoring_ascii_case(style, "STANDARD")) return PairFate::keep;
    return PairFate::drop;
  }
  if (pair.code == 6) {
    const std::string_view linetype = trim_white_space(pair.value);
    if (is_implied_linetype(linetype)) return PairFate::keep;
    const bool defined = std::any_of(
        references.linetypes.begin(), references.linetypes.end(),
        [&](const std::string& name) { return equals_ignoring_ascii_case(name, linetype); });
    return defined ? PairFate::keep : PairFate::drop;
  }
  if (pair.code == 8 && references.rename_job_layers && is_job_layer(pair.value)) {
    return PairFate::rename;
  }
  return PairFate::keep;
}

CopyTemplate::CopyTemplate(const DrawingAnalysis& analysis, bool scalable,
                           const CopyReferences& references)
    : min_x_(analysis.min_x),
      min_y_(analysis.min_y),
      max_x_(analysis.max_x),
      max_y_(analysis.max_y),
      width_(std::max(std::abs(analysis.max_x - analysis.min_x), 0.01)),
      height_(std::max(std::abs(analysis.max_y - analysis.min_y), 0.01)),
      precise_(scalable) {
  const std::vector<DxfEntity>& entities = analysis.drawing.entities;
  for (std::size_t index = 0; index < entities.size(); ++index) {
    // The same table row that measured the entity decides what moves.
    const CoordinateCodes& codes = *analysis.entity_codes[index];
    // Which other values a change of unit scales (Z values, radii, text heights, widths, an
    // ellipse's major axis, a spline's tolerances; never a direction) is the entity table's.
    const std::string type_name = normalize_entity_type(entities[index].raw_type());
    const geometry::EntityType& type = geometry::entity_type(scalable ? type_name : "");
    for (const GroupPair& pair : entities[index].pairs) {
      if (is_dropped_code(pair.code)) continue;
      const PairFate fate = copy_pair_fate(references, type_name, pair);
      if (fate == PairFate::drop) continue;
      text_ += std::to_string(pair.code);
      text_ += '\n';
      if (fate == PairFate::rename) {
        text_ += renamed_layer(pair.value);
        text_ += '\n';
        continue;
      }
      const bool is_x = codes.is_x(pair.code);
      const bool is_y = !is_x && codes.is_y(pair.code);
      if (is_x || is_y || (scalable && geometry::scales_with_units(type, pair.code))) {
        const std::optional<double> value = parse_coordinate_value(pair.value);
        // A value that is not a number cannot be moved; it stays as stored, like text.
        if (value && !std::isnan(*value)) {
          coordinates_.push_back({text_.size(), *value, stored_values_.size(), pair.value.size(),
                                  is_x ? Axis::x : (is_y ? Axis::y : Axis::length)});
          stored_values_ += pair.value;
          text_size_ += pair.value.size() + 1;
          continue;
        }
      }
      text_ += pair.value;
      text_ += '\n';
    }
  }
  text_size_ += text_.size();
}

void CopyTemplate::append_copy(std::string& out, double dx, double dy, double scale) const {
  std::size_t written = 0;
  for (const Coordinate& coordinate : coordinates_) {
    out.append(text_, written, coordinate.literal_end - written);
    written = coordinate.literal_end;
    double moved = coordinate.value * scale;
    if (coordinate.axis == Axis::x) moved += dx;
    if (coordinate.axis == Axis::y) moved += dy;
    // An unscaled length stays exactly as stored.
    if (coordinate.axis == Axis::length && scale == 1) moved = std::nan("");
    if (std::isfinite(moved) && precise_) {
      append_precise_coordinate_text(out, moved);
    } else if (std::isfinite(moved)) {
      append_coordinate_text(out, moved);
    } else {
      out.append(stored_values_, coordinate.stored_begin, coordinate.stored_size);
    }
    out += '\n';
  }
  out.append(text_, written);
}

double estimate_job_text_size(std::span<const ProductionLine> lines) {
  double estimate = static_cast<double>(kJobHead.size() + kJobTail.size());
  for (const ProductionLine& line : lines) {
    estimate += static_cast<double>(line.drawing->text_size()) * line.quantity;
  }
  return estimate;
}

LaidOutGroup lay_out_group(std::span<const ProductionLine> lines, double spacing,
                           std::uint64_t text_limit) {
  LaidOutGroup group;
  // Moved coordinates may be a little longer than stored ones.
  const double estimate = estimate_job_text_size(lines);
  group.text.reserve(static_cast<std::size_t>(estimate + estimate / 16));
  prefer_huge_pages(group.text.data(), group.text.capacity());
  group.text += kJobHead;
  std::uint64_t total = 0;
  for (const ProductionLine& line : lines) total += line.quantity;
  group.copies.reserve(static_cast<std::size_t>(total));
  double cursor_x = 0;
  double cursor_y = 0;
  double row_height = 0;
  std::size_t column = 0;
  for (std::size_t line_index = 0; line_index < lines.size(); ++line_index) {
    const ProductionLine& line = lines[line_index];
    // A unit's scale is the ratio of two unit lengths: a layout at any other scale would put
    // copies on top of each other or at infinity.
    assert(std::isfinite(line.scale) && line.scale > 0);
    const CopyTemplate& drawing = *line.drawing;
    for (std::uint32_t copy = 0; copy < line.quantity; ++copy) {
      if (column == kRowLength) {
        cursor_y += row_height + spacing;
        cursor_x = 0;
        row_height = 0;
        column = 0;
      }
      // Puts the lower-left corner of the drawing's extents on the cursor.
      const double dx = cursor_x - drawing.min_x() * line.scale;
      const double dy = cursor_y - drawing.min_y() * line.scale;
      drawing.append_copy(group.text, dx, dy, line.scale);
      group.copies.push_back({line_index, dx, dy});
      if (group.text.size() + kJobTail.size() > text_limit) {
        group.stopped = true;
        group.projected_size =
            static_cast<double>(group.text.size() - kJobHead.size()) *
                (static_cast<double>(total) / static_cast<double>(group.copies.size())) +
            static_cast<double>(kJobHead.size() + kJobTail.size());
        return group;
      }
      cursor_x += drawing.width() * line.scale + spacing;
      row_height = std::max(row_height, drawing.height() * line.scale);
      ++column;
      ++group.pieces;
    }
  }
  group.text += kJobTail;
  return group;
}

std::optional<std::string> check_job_dxf_text(std::string_view text) {
  std::size_t line_count = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
  if (!text.empty() && !text.ends_with('\n')) ++line_count;

  bool head_ok = line_count >= 8;
  std::size_t at = 0;
  for (std::string_view expected : {"0", "SECTION", "2", "ENTITIES"}) {
    if (!head_ok) break;
    const std::size_t end = std::min(text.find('\n', at), text.size());
    std::string_view line = text.substr(at, end - at);
    if (end < text.size() && line.ends_with('\r')) line.remove_suffix(1);
    head_ok = line == expected;
    at = end + 1;
  }
  if (!head_ok || !text.ends_with(kJobTail)) {
    return "Kerfwise generated an invalid DXF wrapper before saving. No file was written.";
  }
  if (line_count % 2 != 0) {
    return "Kerfwise generated an incomplete DXF code/value pair (" + std::to_string(line_count) +
           " logical lines). No file was written.";
  }
  return std::nullopt;
}

}  // namespace kerfwise
