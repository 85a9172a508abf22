// A number of bins no packing can go below, so a search can stop once it gets there.
#pragma once

#include <cstddef>

#include "core/sheet_layout/pack_types.h"

namespace kerfwise::packing {

std::size_t bins_lower_bound(const PackProblem& problem);

}  // namespace kerfwise::packing
