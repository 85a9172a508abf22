#include "windows/top_window.h"

#include <algorithm>

namespace kerfwise::windows {

namespace {

struct Search {
  const std::vector<DWORD>* process_ids;
  std::vector<std::pair<std::size_t, HWND>> found;  // rank of the process, window
};

BOOL CALLBACK visit(HWND window, LPARAM parameter) {
  auto* search = reinterpret_cast<Search*>(parameter);
  if (!IsWindowVisible(window) || GetWindow(window, GW_OWNER) != nullptr) return TRUE;
  DWORD process_id = 0;
  GetWindowThreadProcessId(window, &process_id);
  const auto& ids = *search->process_ids;
  const auto at = std::find(ids.begin(), ids.end(), process_id);
  if (at != ids.end())
    search->found.emplace_back(static_cast<std::size_t>(at - ids.begin()), window);
  return TRUE;
}

}  // namespace

HWND top_window_of(const std::vector<DWORD>& process_ids) {
  Search search{&process_ids, {}};
  EnumWindows(visit, reinterpret_cast<LPARAM>(&search));
  // EnumWindows goes from the top of the z-order down, so the first of a rank is the front one.
  const auto best =
      std::min_element(search.found.begin(), search.found.end(),
                       [](const auto& a, const auto& b) { return a.first < b.first; });
  return best == search.found.end() ? nullptr : best->second;
}

}  // namespace kerfwise::windows
