// The extents a drawing's geometry really covers: arcs by their angles, bulged polyline segments
// by their arcs, ellipses by their ratio and parameters, splines by their curve, texts by their
// insertion point and height, and the POLYLINE record's placeholder point and spline frame
// points left out; each entity as the decoder (entity_geometry.h) reads it, within its spline
// limits. Used when drawings are prepared for cutting; the coordinate-group measure stays the
// default.
#pragma once

#include <span>

#include "core/dxf/dxf_reader.h"

namespace kerfwise {

struct TrueExtents {
  bool found = false;  // some finite point was measured
  double min_x = 0, min_y = 0, max_x = 0, max_y = 0;
};

// Measures entities in world coordinates (extrusion taken as +Z).
TrueExtents measure_true_extents(std::span<const DxfEntity> entities);

}  // namespace kerfwise
