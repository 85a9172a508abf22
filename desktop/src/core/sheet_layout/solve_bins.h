// Packs items into as few identical bins as it can within a budget of work.
#pragma once

#include <chrono>
#include <cstdint>

#include "core/sheet_layout/pack_types.h"

namespace kerfwise::packing {

struct SolveOptions {
  // Work allowed; also the search stops at `deadline` whatever work is left.
  std::uint64_t work = 0;
  std::chrono::steady_clock::time_point deadline;
  unsigned workers = 2;
};

// The work that fills about one millisecond of this engine on an ordinary desktop core.
inline constexpr std::uint64_t kWorkPerMillisecond = 80000;

// The best of a few constructive packings (orders and rules as in construct.h), charged to
// `effort`; once that is over, the best made so far, at worst the shelf packing.
Packing best_constructive(const PackProblem& problem, Effort& effort);

Packing solve_bins(const PackProblem& problem, const SolveOptions& options);

}  // namespace kerfwise::packing
