// The cuts that take a guillotine bin apart, found from its spots: at each stage every straight
// line of its direction that no item crosses is cut at once, the alike strips of a row as one
// cut made several times, and each part is divided in the next stage the other way. Items are
// pushed towards the start of their strips first, so every strip's waste lies at its far end.
#pragma once

#include <optional>
#include <vector>

#include "core/sheet_layout/pack_types.h"

namespace kerfwise::packing {

// One cut (or `repeat` alike in a row) in the bin's grown lengths: the kerf is the spacing wide
// and lies in the last `spacing` of the strip it takes off.
struct UnitCut {
  int stage = 1;
  bool x_line = true;  // the line runs x = const
  Length start = 0;    // where the strip it takes off begins, across the line
  Length at = 0;       // that strip's size less the spacing: the fence setting
  Length from = 0;     // the cut runs from here to `to` along its line
  Length to = 0;
  std::uint32_t repeat = 1;
  std::optional<std::size_t> parent;
  bool in_rest = false;
  bool trim = false;  // frees one item of its waste, a stage past the limit
  std::uint64_t times = 1;
  std::vector<int> spots;  // indices into the bin's spots, every copy's
  std::vector<int> rest;
};

struct CutTree {
  std::vector<UnitCut> cuts;
  int stages = 0;  // the deepest stage but final trims
  std::uint64_t cut_count = 0;
  Length cut_length = 0;
};

// The cut tree of a bin whose first stage cuts x = const lines when `x_first`, at most
// `stages` stages deep (0: any depth) plus one trim per item; the spots move within their
// strips as said above. Nullopt, the spots unchanged, when no such tree exists.
std::optional<CutTree> cut_tree(const PackProblem& problem, BinSpots& spots, Length spacing,
                                int stages, bool x_first);

}  // namespace kerfwise::packing
