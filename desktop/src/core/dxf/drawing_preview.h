// A small vector picture of an analysed part drawing, for thumbnails: lines, arcs, circles and
// polylines (bulges as arcs) exactly; ellipses and splines as short straight segments; texts as
// their boxes (or insertion points when they have no height), each entity as the decoder
// (entity_geometry.h) reads it: a spline beyond its limits is drawn as its fit points or control
// polygon. Entities it cannot draw are named in `not_drawn`. A pure function of the analysis; no
// file access.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "core/dxf/drawing_analysis.h"

namespace kerfwise {

// Coordinates are the drawing's own with Y turned downwards (y' = -y), so the picture is drawn
// as SVG without a transform; the view box is the drawing's extents in those coordinates.
struct DrawingPreview {
  double min_x = 0;
  double min_y = 0;
  double width = 0;
  double height = 0;
  // SVG path data: M, L, A and Z commands in absolute coordinates.
  std::string path;
  // Text boxes as x, y (top left), width, height.
  std::vector<std::array<double, 4>> boxes;
  // Points, and texts without a height.
  std::vector<std::array<double, 2>> points;
  // Entity types present but not drawn, sorted, each once.
  std::vector<std::string> not_drawn;
  // Everything was drawn: nothing in not_drawn and no limit reached.
  bool complete = true;
  // The size of the outline the drawing is nested by (its box when `closed` is false), when the
  // preview was asked for it.
  struct OutlineSize {
    double width = 0;
    double height = 0;
    bool closed = false;
  };
  std::optional<OutlineSize> outline;
};

// Limits that keep a preview small whatever the drawing holds; beyond them the preview stops
// adding and is marked incomplete.
inline constexpr std::size_t kPreviewPathLimit = 400'000;
inline constexpr std::size_t kPreviewMarkLimit = 5'000;

DrawingPreview preview_drawing(const DrawingAnalysis& analysis);

}  // namespace kerfwise
