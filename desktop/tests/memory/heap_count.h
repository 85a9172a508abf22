// Counts the heap of the whole program: the memory tests' own replacement of operator new and
// delete keeps the bytes in use and the most they reached. Linked only into the memory tests.
#pragma once

#include <cstddef>

namespace kerfwise::heap_count {

// Bytes in use now.
std::size_t in_use();
// The most bytes in use since the last reset (or the start).
std::size_t peak();
// Starts a new peak from what is in use now.
void reset_peak();

}  // namespace kerfwise::heap_count
