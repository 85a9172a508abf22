#include "core/sheet_layout/solve_bins.h"

#include <thread>
#include <vector>

#include "core/sheet_layout/bin_search.h"
#include "core/sheet_layout/construct.h"
#include "core/sheet_layout/lower_bound.h"

namespace kerfwise::packing {

namespace {

// Fewer bins first; at the same count, the emptiest bin as empty as possible makes the others
// fuller and leaves the most useful offcut.
bool better(const PackProblem& problem, const Packing& a, const Packing& b) {
  if (a.bins.size() != b.bins.size()) return a.bins.size() < b.bins.size();
  auto least = [&](const Packing& p) {
    Length smallest = problem.bin.area();
    for (const BinSpots& bin : p.bins) {
      Length area = 0;
      for (const Spot& s : bin) area += problem.items[s.item].area();
      smallest = std::min(smallest, area);
    }
    return smallest;
  };
  return least(a) < least(b);
}

}  // namespace

Packing best_constructive(const PackProblem& problem,
                          std::chrono::steady_clock::time_point deadline) {
  Packing best;
  bool have = false;
  for (const std::vector<int>& order : decreasing_orders(problem)) {
    for (const Rule& rule : rules_for(problem.cuts, any_turnable(problem))) {
      for (const BinChoice choice : {BinChoice::best_fit, BinChoice::first_fit}) {
        // A huge job out of time keeps the first packing it made.
        if (have && std::chrono::steady_clock::now() >= deadline) return best;
        Packing packing = construct(problem, order, rule, choice);
        if (!have || better(problem, packing, best)) {
          best = std::move(packing);
          have = true;
        }
      }
    }
  }
  return best;
}

Packing solve_bins(const PackProblem& problem, const SolveOptions& options) {
  if (problem.items.empty()) return {};
  Packing start = best_constructive(problem, options.deadline);
  const std::size_t bound = bins_lower_bound(problem);
  if (start.bins.size() <= bound || options.work == 0) return start;

  const unsigned workers = std::max(1u, options.workers);
  std::vector<Packing> results(workers);
  auto work = [&](unsigned index) {
    Effort effort{0, options.work};
    // Each worker its own random stream and its own first rules.
    SearchLimits limits{bound, 0x9e3779b97f4a7c15ull * (index + 1), 7 * index, options.deadline};
    results[index] = fewer_bins(problem, start, limits, effort);
  };
  {
    std::vector<std::jthread> threads;
    for (unsigned i = 1; i < workers; ++i) threads.emplace_back(work, i);
    work(0);
  }
  // Combined in a fixed order so the same request gives the same answer.
  Packing best = std::move(start);
  for (Packing& result : results) {
    if (better(problem, result, best)) best = std::move(result);
  }
  return best;
}

}  // namespace kerfwise::packing
