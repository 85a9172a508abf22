// Large buffers that are filled once from start to end (a drawing's text, a job's text) take
// one page fault per page the first time they are written. Where the system offers huge pages
// on request, asking for them turns the 25,000 faults of a 100 MB buffer into 50.
#pragma once

#include <cstddef>

namespace kerfwise {

// Asks the system to back the whole huge pages inside [data, data + size) with huge pages. Call
// it before the buffer is first written. Does nothing for small buffers or where the system has
// no such request; the buffer works the same either way.
void prefer_huge_pages(void* data, std::size_t size);

}  // namespace kerfwise
