// Improving a packing by emptying bins: one bin is taken away and its items pushed into the
// others, each bin repacked whole, lighter items pushed out to make room for heavier ones and an
// item's weight growing each time it finds no room, until nothing is left outside or the work
// runs out; the search ends early when half its work has gone without emptying a bin.
#pragma once

#include <chrono>
#include <cstdint>

#include "core/sheet_layout/pack_types.h"

namespace kerfwise::packing {

struct SearchLimits {
  std::size_t lower_bound = 1;
  std::uint64_t seed = 1;
  std::size_t first_rule = 0;  // see SingleBinPacker
  std::chrono::steady_clock::time_point deadline;
};

// A packing of no more bins than `start`, with fewer when the search finds one.
Packing fewer_bins(const PackProblem& problem, Packing start, const SearchLimits& limits,
                   Effort& effort);

}  // namespace kerfwise::packing
