#include "core/sheet_layout/lower_bound.h"

#include <algorithm>
#include <set>
#include <vector>

namespace kerfwise::packing {

namespace {

Length ceil_div(Length a, Length b) { return a <= 0 ? 0 : (a + b - 1) / b; }

// Every threshold gives a valid bound; on big jobs only a spread of them is tried, so the
// bound stays quick: each threshold (each pair of them for large items) costs a pass over the
// items, so jobs of many thousands of items try fewer.
std::size_t most_thresholds(std::size_t items) { return items > 5000 ? 16 : 48; }

std::vector<Length> spread(const std::set<Length>& values, std::size_t most) {
  std::vector<Length> all(values.begin(), values.end());
  if (all.size() <= most) return all;
  std::vector<Length> some;
  for (std::size_t k = 0; k < most; ++k) {
    some.push_back(all[k * (all.size() - 1) / (most - 1)]);
  }
  return some;
}

// The total area over the bin's area.
std::size_t area_bound(const PackProblem& p) {
  Length total = 0;
  for (const Item& i : p.items) total += i.area();
  return static_cast<std::size_t>(ceil_div(total, p.bin.area()));
}

// Items taller than half the bin never share a column: along the width they pack like
// one-dimensional items, bounded by counting the large ones and the room they leave.
// `size` and `other` pick the measure along the line and across it.
std::size_t strip_bound(const std::vector<std::pair<Length, Length>>& items, Length line,
                        Length across) {
  std::vector<Length> sizes;
  for (const auto& [size, other] : items) {
    if (other * 2 > across) sizes.push_back(size);
  }
  std::set<Length> alphas{0};
  for (const Length s : sizes) {
    if (s * 2 <= line) alphas.insert(s);
  }
  std::size_t best = 0;
  for (const Length alpha : spread(alphas, most_thresholds(items.size()))) {
    Length big = 0;  // count of items over half the line
    Length room = 0;
    Length small_total = 0;
    for (const Length s : sizes) {
      if (s > line - alpha) {
        ++big;
      } else if (s * 2 > line) {
        ++big;
        room += line - s;
      } else if (s >= alpha) {
        small_total += s;
      }
    }
    best = std::max<std::size_t>(
        best, static_cast<std::size_t>(big + ceil_div(small_total - room, line)));
  }
  return best;
}

// Items over half the bin both ways never share a bin; items at least p by q cannot go in the
// bins of items leaving less than that.
std::size_t large_items_bound(const std::vector<std::pair<Length, Length>>& items, Length W,
                              Length H) {
  std::set<Length> ps{1};
  std::set<Length> qs{1};
  for (const auto& [w, h] : items) {
    if (w * 2 <= W) qs.insert(w);
    if (h * 2 <= H) ps.insert(h);
  }
  std::size_t best = 0;
  for (const Length q : spread(qs, most_thresholds(items.size()))) {
    for (const Length p : spread(ps, most_thresholds(items.size()))) {
      Length big = 0;
      Length room = 0;
      Length small_area = 0;
      for (const auto& [w, h] : items) {
        if (w > W - q && h > H - p) {
          ++big;
        } else if (w * 2 > W && h * 2 > H) {
          ++big;
          room += W * H - w * h;
        } else if (w * 2 <= W && h * 2 <= H && w >= q && h >= p) {
          small_area += w * h;
        }
      }
      best = std::max<std::size_t>(
          best, static_cast<std::size_t>(big + ceil_div(small_area - room, W * H)));
    }
  }
  return best;
}

// With turning allowed on a square bin, an item's shorter and longer sides decide everything.
std::size_t square_turning_bound(const std::vector<Item>& items, Length S) {
  std::set<Length> qs{1};
  for (const Item& i : items) {
    if (std::max(i.w, i.h) * 2 <= S) qs.insert(std::min(i.w, i.h));
  }
  std::size_t best = 0;
  for (const Length q : spread(qs, most_thresholds(items.size()))) {
    Length big = 0;
    Length room = 0;
    Length small_area = 0;
    for (const Item& i : items) {
      const Length lo = std::min(i.w, i.h);
      const Length hi = std::max(i.w, i.h);
      if (lo > S - q) {
        ++big;
      } else if (lo * 2 > S) {
        ++big;
        room += S * S - i.area();
      } else if (hi * 2 <= S && lo >= q) {
        small_area += i.area();
      }
    }
    best = std::max<std::size_t>(
        best, static_cast<std::size_t>(big + ceil_div(small_area - room, S * S)));
  }
  return best;
}

}  // namespace

std::size_t bins_lower_bound(const PackProblem& p) {
  if (p.items.empty()) return 0;
  std::size_t bound = std::max<std::size_t>(1, area_bound(p));
  const Length W = p.bin.w;
  const Length H = p.bin.h;
  const bool any_turnable =
      std::any_of(p.items.begin(), p.items.end(), [](const Item& i) { return i.turnable; });
  if (!any_turnable) {
    std::vector<std::pair<Length, Length>> wh;
    std::vector<std::pair<Length, Length>> hw;
    for (const Item& i : p.items) {
      wh.emplace_back(i.w, i.h);
      hw.emplace_back(i.h, i.w);
    }
    bound = std::max(bound, strip_bound(wh, W, H));
    bound = std::max(bound, strip_bound(hw, H, W));
    bound = std::max(bound, large_items_bound(wh, W, H));
  } else if (W == H) {
    bound = std::max(bound, square_turning_bound(p.items, W));
  } else {
    // Items that stay over half the bin both ways however they lie never share a bin.
    std::size_t big = 0;
    for (const Item& i : p.items) {
      const bool upright_big = i.w * 2 > W && i.h * 2 > H;
      const bool turned_fits = i.turnable && i.h <= W && i.w <= H;
      const bool turned_big = i.h * 2 > W && i.w * 2 > H;
      if (upright_big && (!turned_fits || turned_big)) ++big;
    }
    bound = std::max(bound, big);
  }
  return bound;
}

}  // namespace kerfwise::packing
