// The outline a part drawing is nested by: its entities flattened (arcs, bulges, ellipses and
// splines within a tolerance), joined end to end into closed loops, and the largest loop taken
// as the outer outline. Holes are not used: no part is placed inside another. Pure.
#pragma once

#include <vector>

#include "core/dxf/drawing_analysis.h"
#include "core/dxf/entity_values.h"

namespace kerfwise {

// The tolerance arcs are flattened to when the request gives none, in the file's units.
inline constexpr double kDefaultFlatteningTolerance = 0.01;

struct PartOutline {
  // Counter-clockwise, not repeating its first point, in drawing coordinates.
  std::vector<entity_values::Point> outer;
  // False when the drawing has no closed loop, or geometry outside its largest one: `outer` is
  // then the drawing's extents as a rectangle.
  bool closed = false;
  double area = 0;
  double min_x = 0, min_y = 0, max_x = 0, max_y = 0;
};

PartOutline part_outline(const DrawingAnalysis& analysis, double tolerance);

}  // namespace kerfwise
