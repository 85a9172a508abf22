#include "core/sheet_layout/construct.h"

#include <algorithm>
#include <array>
#include <functional>
#include <numeric>

namespace kerfwise::packing {

namespace {

using Key = std::function<std::pair<Length, Length>(const Item&)>;

// Largest first by a key; ties keep the items' own order so the result is repeatable.
std::vector<int> sorted_by(const PackProblem& problem, std::vector<int> items, const Key& key) {
  std::stable_sort(items.begin(), items.end(),
                   [&](int a, int b) { return key(problem.items[a]) > key(problem.items[b]); });
  return items;
}

const std::array<Key, 5>& order_keys() {
  static const std::array<Key, 5> keys = {
      Key([](const Item& i) {
        return std::pair{i.area(), std::max(i.w, i.h)};
      }),
      Key([](const Item& i) {
        return std::pair{i.w + i.h, i.area()};
      }),
      Key([](const Item& i) {
        return std::pair{std::max(i.w, i.h), std::min(i.w, i.h)};
      }),
      Key([](const Item& i) {
        return std::pair{i.w, i.h};
      }),
      Key([](const Item& i) {
        return std::pair{i.h, i.w};
      }),
  };
  return keys;
}

}  // namespace

std::vector<Rule> rules_for(Cuts cuts, bool turning) {
  std::vector<Rule> rules;
  if (cuts == Cuts::guillotine) {
    rules = {
        {Fit::area, Split::shorter_leftover},        {Fit::short_side, Split::shorter_leftover},
        {Fit::bottom_left, Split::shorter_leftover}, {Fit::area, Split::longer_leftover},
        {Fit::short_side, Split::longer_leftover},   {Fit::bottom_left, Split::longer_leftover}};
  } else {
    rules = {{Fit::short_side}, {Fit::contact}, {Fit::bottom_left}, {Fit::area}};
  }
  if (!turning) return rules;
  // Each rule beside its leaning twins, so the first few tries have all three.
  std::vector<Rule> leaning;
  for (Rule rule : rules) {
    for (const Lean lean : {Lean::either, Lean::long_way, Lean::wide}) {
      rule.lean = lean;
      leaning.push_back(rule);
    }
  }
  return leaning;
}

std::vector<Rule> rules_for(const PackProblem& problem) {
  const bool turning = any_turnable(problem);
  if (!problem.staged()) return rules_for(problem.cuts, turning);
  std::vector<Rule> rules;
  std::vector<bool> firsts;
  if (problem.first != FirstStage::y_lines) firsts.push_back(true);
  if (problem.first != FirstStage::x_lines) firsts.push_back(false);
  for (const Fit fit : {Fit::area, Fit::short_side, Fit::deepest, Fit::bottom_left, Fit::contact}) {
    for (const bool x_first : firsts) {
      if (!turning) {
        rules.push_back({fit, Split::shorter_leftover, Lean::either, x_first});
        continue;
      }
      for (const Lean lean : {Lean::either, Lean::long_way, Lean::wide}) {
        rules.push_back({fit, Split::shorter_leftover, lean, x_first});
      }
    }
  }
  return rules;
}

bool any_turnable(const PackProblem& problem) {
  return std::any_of(problem.items.begin(), problem.items.end(),
                     [](const Item& i) { return i.turnable; });
}

std::vector<std::vector<int>> decreasing_orders(const PackProblem& problem) {
  std::vector<int> all(problem.items.size());
  std::iota(all.begin(), all.end(), 0);
  std::vector<std::vector<int>> orders;
  for (const Key& key : order_keys()) orders.push_back(sorted_by(problem, all, key));
  return orders;
}

bool construct(const PackProblem& problem, const std::vector<int>& order, Rule rule,
               BinChoice choice, Effort& effort, Packing& packing, std::size_t most_bins,
               std::vector<int>* left, std::size_t open_bins) {
  std::vector<FreeRectBin> bins;
  std::vector<std::uint64_t> charged;  // per bin, the part of its work already in `effort`
  for (const int item : order) {
    if (effort.over()) return false;
    Choice best;
    std::size_t best_bin = 0;
    const std::size_t first_open = bins.size() > open_bins ? bins.size() - open_bins : 0;
    for (std::size_t b = first_open; b < bins.size(); ++b) {
      const Choice c = bins[b].choose(item, rule);
      if (c.better_than(best)) {
        best = c;
        best_bin = b;
        if (choice == BinChoice::first_fit) break;
      }
    }
    if (!best.found && bins.size() < most_bins) {
      bins.emplace_back(problem);
      charged.push_back(0);
      best_bin = bins.size() - 1;
      best = bins.back().choose(item, rule);
      effort.spent += bins.back().work();
      // Items too large for an empty bin are sorted out before packing; this keeps a stray one
      // from leaving an empty bin behind.
      if (!best.found) {
        bins.pop_back();
        charged.pop_back();
      }
    }
    if (best.found) {
      bins[best_bin].place(item, best, rule);
    } else if (left) {
      left->push_back(item);
    }
    for (std::size_t b = first_open; b < bins.size(); ++b) {
      effort.spent += bins[b].work() - charged[b];
      charged[b] = bins[b].work();
    }
  }
  packing.bins.clear();
  for (const FreeRectBin& bin : bins) packing.bins.push_back(bin.spots());
  return true;
}

bool fill_bin_by_bin(const PackProblem& problem, Effort& effort, Packing& packing) {
  constexpr std::size_t kRulesPerOrder = 3;
  const std::vector<Rule> rules = rules_for(problem);
  std::vector<std::vector<int>> ranks;
  for (const std::vector<int>& order : decreasing_orders(problem)) {
    std::vector<int> rank(order.size());
    for (std::size_t at = 0; at < order.size(); ++at) rank[order[at]] = static_cast<int>(at);
    ranks.push_back(std::move(rank));
  }
  std::vector<int> left(problem.items.size());
  std::iota(left.begin(), left.end(), 0);
  packing.bins.clear();
  FreeRectBin bin(problem);
  while (!left.empty()) {
    BinSpots best;
    Length best_area = -1;
    for (std::size_t k = 0; k < ranks.size(); ++k) {
      std::sort(left.begin(), left.end(), [&](int a, int b) { return ranks[k][a] < ranks[k][b]; });
      for (std::size_t r = 0; r < kRulesPerOrder && r < rules.size(); ++r) {
        const Rule rule = rules[(k * kRulesPerOrder + r) % rules.size()];
        bin.reset();
        for (const int item : left) {
          if (effort.over()) return false;
          const Choice c = bin.choose(item, rule);
          if (c.found) bin.place(item, c, rule);
        }
        effort.spent += bin.work();
        if (bin.used_area() > best_area) {
          best_area = bin.used_area();
          best = bin.spots();
        }
      }
    }
    std::vector<bool> taken(problem.items.size(), false);
    for (const Spot& s : best) taken[s.item] = true;
    std::erase_if(left, [&](int item) { return taken[item]; });
    packing.bins.push_back(std::move(best));
  }
  return true;
}

Packing shelf_packing(const PackProblem& problem, std::size_t most_bins, std::vector<int>* left) {
  if (problem.staged() && problem.first == FirstStage::x_lines) {
    // The same shelves on the problem turned a quarter, turned back.
    PackProblem across = problem;
    across.first = FirstStage::y_lines;
    std::swap(across.bin.w, across.bin.h);
    for (Item& item : across.items) std::swap(item.w, item.h);
    Packing packing = shelf_packing(across, most_bins, left);
    for (BinSpots& bin : packing.bins) {
      for (Spot& s : bin) std::swap(s.x, s.y);
    }
    return packing;
  }
  const Length W = problem.bin.w;
  const Length H = problem.bin.h;
  struct Laid {
    int item;
    bool turned;
    Length w;
    Length h;
  };
  std::vector<Laid> laid;
  laid.reserve(problem.items.size());
  for (std::size_t i = 0; i < problem.items.size(); ++i) {
    const Item& it = problem.items[i];
    const bool upright = it.w <= W && it.h <= H;
    const bool turned_fits = it.turnable && it.h <= W && it.w <= H;
    if (!upright && !turned_fits) {
      if (left) left->push_back(static_cast<int>(i));
      continue;
    }
    const bool turned = turned_fits && (!upright || it.h > it.w);
    laid.push_back({static_cast<int>(i), turned, turned ? it.h : it.w, turned ? it.w : it.h});
  }
  std::stable_sort(laid.begin(), laid.end(),
                   [](const Laid& a, const Laid& b) { return a.h != b.h ? a.h > b.h : a.w > b.w; });
  struct Shelf {
    std::size_t bin;
    Length y;
    Length h;
    Length used;
  };
  // Only the latest shelves take items, so the time stays in proportion to the items.
  constexpr std::size_t kOpenShelves = 16;
  std::vector<Shelf> open;
  std::vector<Length> top;  // per bin, the height its shelves take
  Packing packing;
  for (const Laid& l : laid) {
    Shelf* shelf = nullptr;
    for (Shelf& s : open) {
      if (l.h <= s.h && s.used + l.w <= W) {
        shelf = &s;
        break;
      }
    }
    if (!shelf) {
      // Items come tallest first, so a shelf is as tall as its first item.
      std::size_t bin = packing.bins.size();
      if (!packing.bins.empty() && top.back() + l.h <= H) {
        bin = packing.bins.size() - 1;
      } else if (packing.bins.size() < most_bins) {
        packing.bins.emplace_back();
        top.push_back(0);
      } else {
        if (left) left->push_back(l.item);
        continue;
      }
      if (open.size() == kOpenShelves) open.erase(open.begin());
      open.push_back({bin, top[bin], l.h, 0});
      top[bin] += l.h;
      shelf = &open.back();
    }
    packing.bins[shelf->bin].push_back({l.item, shelf->used, shelf->y, l.turned});
    shelf->used += l.w;
  }
  return packing;
}

Length items_area(const PackProblem& problem, const std::vector<int>& items) {
  Length total = 0;
  for (const int i : items) total += problem.items[i].area();
  return total;
}

std::size_t plain_maxrects_bins(const PackProblem& problem) {
  std::size_t best = problem.items.size();
  for (const std::vector<int>& order : decreasing_orders(problem)) {
    Effort unlimited{0, std::numeric_limits<std::uint64_t>::max()};
    Packing packing;
    construct(problem, order, {Fit::short_side}, BinChoice::best_fit, unlimited, packing,
              std::numeric_limits<std::size_t>::max(), nullptr, kAllBinsOpen);
    best = std::min(best, packing.bins.size());
  }
  return best;
}

SingleBinPacker::SingleBinPacker(const PackProblem& problem, std::size_t first_rule)
    : problem_(&problem), rules_(rules_for(problem)), first_rule_(first_rule) {
  for (const std::vector<int>& order : decreasing_orders(problem)) {
    std::vector<int> rank(order.size());
    for (std::size_t at = 0; at < order.size(); ++at) rank[order[at]] = static_cast<int>(at);
    ranks_.push_back(std::move(rank));
  }
}

bool SingleBinPacker::pack(const std::vector<int>& items, BinSpots& spots, Effort& effort,
                           int tries) const {
  if (items_area(*problem_, items) > problem_->bin.area()) return false;
  constexpr std::size_t kRulesPerOrder = 3;
  int tried = 0;
  std::vector<int> order = items;
  FreeRectBin bin(*problem_);
  for (std::size_t k = 0; k < ranks_.size(); ++k) {
    const std::vector<int>& rank = ranks_[k];
    std::sort(order.begin(), order.end(), [&](int a, int b) { return rank[a] < rank[b]; });
    for (std::size_t r = 0; r < kRulesPerOrder && r < rules_.size(); ++r) {
      if (tried++ >= tries) return false;
      // The rules move on with the orders so a few tries cover all of them.
      const Rule rule = rules_[(first_rule_ + k * kRulesPerOrder + r) % rules_.size()];
      bin.reset();
      bool all = true;
      for (const int item : order) {
        // A bin of thousands of items takes long to repack: the clock is asked within it too.
        if (effort.late()) {
          effort.spent += bin.work();
          return false;
        }
        const Choice c = bin.choose(item, rule);
        if (!c.found) {
          all = false;
          break;
        }
        bin.place(item, c, rule);
      }
      // Charged as the bin's own count of what it did, so that a budget of work takes about
      // the same time in every kind of cut, with or without turning.
      effort.spent += bin.work();
      if (all) {
        spots = bin.spots();
        return true;
      }
    }
  }
  return false;
}

}  // namespace kerfwise::packing
