// Nests outlines on sheets with libnest2d: its no-fit-polygon placer with first-fit selection,
// on Clipper. Every copy stays inside the sheet less its trim and at least the spacing from
// every other copy. Pure; bounded by a deadline.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "core/dxf/entity_values.h"

namespace kerfwise {

struct NestSheet {
  double width = 0;   // along X
  double length = 0;  // along Y
  double margin = 0;  // trim kept clear along every edge
  double spacing = 0;
  std::vector<double> rotations;  // allowed turns in degrees, counter-clockwise
  // How far an outline of many vertices may be grown at least to simplify it (the flattening
  // tolerance): it is grown by as little as keeps the nest's work bounded.
  double simplify = 0.01;
};

struct NestItem {
  std::vector<entity_values::Point> outline;  // counter-clockwise, in the sheet's units
  std::uint32_t quantity = 0;
};

// One copy as placed: the item's point p lands at R(rotation) p + (x, y).
struct NestPlacement {
  std::size_t item = 0;
  double x = 0;
  double y = 0;
  double rotation = 0;  // degrees, one of the sheet's rotations
};

struct NestedSheet {
  std::vector<NestPlacement> placements;
};

struct NestOutcome {
  std::vector<NestedSheet> sheets;
  // Every copy was placed before the deadline.
  bool complete = false;
};

// Whether the outline fits the sheet less its trim in one of the allowed rotations; answers
// the first rotation that does.
bool fits_sheet(std::span<const entity_values::Point> outline, const NestSheet& sheet);

// Nests every copy of every item (each must fit the sheet on its own). Stops at `deadline`,
// leaving the outcome incomplete.
NestOutcome nest_items(const NestSheet& sheet, std::span<const NestItem> items,
                       std::chrono::steady_clock::time_point deadline);

}  // namespace kerfwise
