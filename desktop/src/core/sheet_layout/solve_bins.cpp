#include "core/sheet_layout/solve_bins.h"

#include <algorithm>
#include <thread>
#include <vector>

#include "core/sheet_layout/bin_search.h"
#include "core/sheet_layout/construct.h"
#include "core/sheet_layout/lower_bound.h"
#include "core/sheet_layout/staged_fill.h"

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

// Up to this many items, a construction that looks at every bin for each item costs a few
// milliseconds at most.
constexpr std::size_t kAllOpenItems = 2000;

}  // namespace

Packing best_constructive(const PackProblem& problem, Effort& effort) {
  const std::vector<std::vector<int>> orders = decreasing_orders(problem);
  const std::vector<Rule> rules = rules_for(problem);
  struct Try {
    std::size_t order;
    std::size_t rule;
    BinChoice choice;
    std::size_t rank;  // where it stands among equally good packings: earlier wins
  };
  std::vector<Try> tries;
  for (std::size_t o = 0; o < orders.size(); ++o) {
    for (std::size_t r = 0; r < rules.size(); ++r) {
      for (const BinChoice choice : {BinChoice::best_fit, BinChoice::first_fit}) {
        tries.push_back({o, r, choice, tries.size()});
      }
    }
  }
  // The first rule's best fits of every order go first: with free cuts they are the plain
  // MaxRects packer's, so a request cut short still gets no more sheets than that packer.
  std::stable_partition(tries.begin(), tries.end(), [](const Try& t) {
    return t.rule == 0 && t.choice == BinChoice::best_fit;
  });
  // The shelf packing is always there to answer; it loses every tie.
  Packing best = shelf_packing(problem);
  std::size_t best_rank = tries.size();
  const std::size_t plain = orders.size();
  for (std::size_t at = 0; at < tries.size(); ++at) {
    const Try& t = tries[at];
    if (at == plain && problem.cuts == Cuts::free) {
      // Next, with free cuts, bin by bin: on jobs of many alike pieces often the best start
      // of all. Ties go to the packings it is listed after.
      Packing filled;
      if (!fill_bin_by_bin(problem, effort, filled)) return best;
      if (better(problem, filled, best)) {
        best = std::move(filled);
        best_rank = tries.size() + 1;
      }
    }
    // With free cuts every bin stays open, as in the plain packer, as long as that is quick;
    // with guillotine cuts the latest few, as they always were.
    const std::size_t open = problem.cuts == Cuts::free && problem.items.size() <= kAllOpenItems
                                 ? kAllBinsOpen
                                 : kLatestBinsOpen;
    Packing packing;
    if (!construct(problem, orders[t.order], rules[t.rule], t.choice, effort, packing,
                   std::numeric_limits<std::size_t>::max(), nullptr, open)) {
      return best;
    }
    if (better(problem, packing, best) || (!better(problem, best, packing) && t.rank < best_rank)) {
      best = std::move(packing);
      best_rank = t.rank;
    }
  }
  return best;
}

Packing solve_bins(const PackProblem& problem, const SolveOptions& options) {
  if (problem.items.empty()) return {};
  // The constructions may take half the work; the search then has its own, so that on the
  // usual jobs, where constructing costs a fraction of a percent, it is not shortened by them.
  Effort effort{0, options.work / 2, options.deadline};
  Packing start = best_constructive(problem, effort);
  const std::size_t bound = bins_lower_bound(problem);
  if (start.bins.size() <= bound || options.work == 0 || effort.late()) return start;

  const unsigned workers = std::max(1u, options.workers);
  std::vector<Packing> results(workers);
  auto work = [&](unsigned index) {
    Effort own{0, options.work, options.deadline};
    // Each worker its own random stream and its own first rules.
    SearchLimits limits{bound, 0x9e3779b97f4a7c15ull * (index + 1), 7 * index, options.deadline};
    // In three stages one worker first spends half its work building sheets one at a time,
    // and searches on from that when it has fewer.
    if (problem.stages == 3 && problem.staged() && index == std::min(1u, workers - 1)) {
      own.budget = options.work / 2;
      Packing staged = fewer_staged_bins(problem, start, bound, limits.seed, own);
      own.budget = options.work;
      results[index] = fewer_bins(problem, std::move(staged), limits, own);
      return;
    }
    results[index] = fewer_bins(problem, start, limits, own);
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
