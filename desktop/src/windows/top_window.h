// Finding the window a process shows.
#pragma once

#include <windows.h>

#include <vector>

namespace kerfwise::windows {

// The first visible, unowned top-level window of the first of `process_ids` that has one, or
// null.
HWND top_window_of(const std::vector<DWORD>& process_ids);

}  // namespace kerfwise::windows
