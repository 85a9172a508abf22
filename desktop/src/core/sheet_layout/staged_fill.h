// Three-stage layouts built sheet by sheet: each sheet filled with the most value of the items
// left (strips across the sheet, each a row of stacks, each stack a column of pieces no wider
// than it), the items' values raised between passes where their sheet was filled badly, the
// best whole packing kept.
#pragma once

#include "core/sheet_layout/pack_types.h"

namespace kerfwise::packing {

// A three-stage packing of fewer bins than `start` when the passes find one within `effort`,
// otherwise `start` itself. Every bin it answers is cut in the problem's stages by
// construction.
Packing fewer_staged_bins(const PackProblem& problem, Packing start, std::size_t lower_bound,
                          std::uint64_t seed, Effort& effort);

}  // namespace kerfwise::packing
