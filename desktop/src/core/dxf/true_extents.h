// The extents a drawing's geometry really covers: arcs by their angles, bulged polyline segments
// by their arcs, ellipses by their ratio and parameters, splines by their curve, texts by their
// insertion point and height, and the POLYLINE record's placeholder point and spline frame
// points left out; each entity as the decoder (entity_geometry.h) reads it, within its spline
// limits. Used when drawings are prepared for cutting; the coordinate-group measure stays the
// default.
#pragma once

#include <memory>
#include <span>
#include <string_view>

#include "core/dxf/dxf_reader.h"

namespace kerfwise {

struct TrueExtents {
  bool found = false;  // some finite point was measured
  double min_x = 0, min_y = 0, max_x = 0, max_y = 0;
};

// Measures entities in world coordinates (extrusion taken as +Z).
TrueExtents measure_true_extents(std::span<const DxfEntity> entities);

// The same measure taken one entity at a time, in file order, so a drawing need not be held to
// be measured: a POLYLINE's outline is followed vertex by vertex. Copying it keeps the measure so
// far, to go back to.
class TrueExtentsMeasure {
 public:
  TrueExtentsMeasure();
  ~TrueExtentsMeasure();
  TrueExtentsMeasure(const TrueExtentsMeasure& other);
  TrueExtentsMeasure& operator=(const TrueExtentsMeasure& other);

  void entity(const DxfEntity& entity);
  // The same pair by pair: the entity's type, each of its pairs (its code-0 pair first), its end.
  // An LWPOLYLINE is followed vertex by vertex and a type with no shape is not held; any other
  // entity is held until its end.
  void start(std::string_view raw_type);
  void take(const GroupPair& pair);
  void end();
  // The extents of every entity given so far.
  TrueExtents result();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace kerfwise
