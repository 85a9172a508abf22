#include "core/sheet_layout/bin_search.h"

#include <algorithm>
#include <map>
#include <numeric>
#include <random>
#include <tuple>
#include <vector>

#include "core/sheet_layout/construct.h"

namespace kerfwise::packing {

namespace {

// How many order-and-rule pairs a repack tries before calling a set infeasible, and how many
// pairs of items a bin may push out for one coming in.
constexpr int kInsertTries = 24;
constexpr int kEjectTries = 12;
constexpr std::size_t kPairsPerBin = 8;
constexpr std::size_t kPairItems = 64;

struct SearchBin {
  std::vector<int> items;
  BinSpots spots;
  Length area = 0;
};

class BinEmptying {
 public:
  BinEmptying(const PackProblem& problem, const SearchLimits& limits, Effort& effort)
      : p_(problem),
        packer_(problem, limits.first_rule),
        limits_(limits),
        effort_(effort),
        rng_(limits.seed),
        kind_(kinds_of(problem)),
        alike_(kind_count(kind_) * 2 <= kind_.size()) {}

  Packing run(Packing best) {
    std::size_t attempt = 0;
    // Most searches that empty a sheet at all do it early; one that has gone half its budget
    // without emptying one is likely at the best count it can reach, and stopping there keeps
    // a big job's many layouts quick.
    const std::uint64_t patience = effort_.budget / 2;
    std::uint64_t last_gain = effort_.spent;
    while (best.bins.size() > limits_.lower_bound && !out_of_work()) {
      if (effort_.spent - last_gain > patience) break;
      std::vector<SearchBin> bins = to_search_bins(best);
      // Take away one of the emptiest bins; later attempts pick among more of them.
      std::vector<std::size_t> by_area(bins.size());
      std::iota(by_area.begin(), by_area.end(), 0);
      std::stable_sort(by_area.begin(), by_area.end(),
                       [&](std::size_t a, std::size_t b) { return bins[a].area < bins[b].area; });
      const std::size_t choices = std::min<std::size_t>(bins.size(), 1 + attempt % 3);
      const std::size_t removed = by_area[attempt == 0 ? 0 : rng_() % choices];
      ++attempt;
      std::vector<int> outside = bins[removed].items;
      bins.erase(bins.begin() + static_cast<std::ptrdiff_t>(removed));
      if (empty_outside(bins, outside)) {
        best = to_packing(bins);
        attempt = 0;
        last_gain = effort_.spent;
      }
    }
    return best;
  }

 private:
  bool out_of_work() const {
    return effort_.exhausted() || std::chrono::steady_clock::now() >= limits_.deadline;
  }

  std::vector<SearchBin> to_search_bins(const Packing& packing) const {
    std::vector<SearchBin> bins;
    for (const BinSpots& spots : packing.bins) {
      SearchBin bin;
      bin.spots = spots;
      for (const Spot& s : spots) {
        bin.items.push_back(s.item);
        bin.area += p_.items[s.item].area();
      }
      bins.push_back(std::move(bin));
    }
    return bins;
  }

  static Packing to_packing(const std::vector<SearchBin>& bins) {
    Packing packing;
    for (const SearchBin& bin : bins) packing.bins.push_back(bin.spots);
    return packing;
  }

  // Items alike in size and turning share a kind: one of them that finds no room in a bin
  // tells the same of every other, so a job of many alike pieces is tried per kind.
  static std::vector<int> kinds_of(const PackProblem& problem) {
    std::vector<int> kinds(problem.items.size());
    std::map<std::tuple<Length, Length, bool>, int> seen;
    for (std::size_t i = 0; i < problem.items.size(); ++i) {
      const Item& it = problem.items[i];
      kinds[i] =
          seen.emplace(std::tuple{it.w, it.h, it.turnable}, static_cast<int>(i)).first->second;
    }
    return kinds;
  }

  static std::size_t kind_count(const std::vector<int>& kinds) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < kinds.size(); ++i) count += kinds[i] == static_cast<int>(i);
    return count;
  }

  // Whether a kind is known to find no room in a bin as it stands. Only jobs where most items
  // have an alike one keep count: elsewhere it saves little, and the search's course stays as
  // it was.
  bool known_full(std::size_t bin, int item) const {
    if (!alike_) return false;
    const std::vector<int>& kinds = no_room_[bin];
    return std::find(kinds.begin(), kinds.end(), kind_[item]) != kinds.end();
  }

  double weight(int item) const {
    return static_cast<double>(p_.items[item].area()) * (1.0 + penalty_[item]);
  }

  // Pushes the outside items into `bins`; true when none is left outside.
  bool empty_outside(std::vector<SearchBin>& bins, std::vector<int>& outside) {
    penalty_.assign(p_.items.size(), 0.0);
    no_room_.assign(bins.size(), {});
    const std::uint64_t attempt_budget = effort_.spent + (effort_.budget - effort_.spent) / 4 + 1;
    while (!outside.empty()) {
      if (effort_.spent >= attempt_budget || out_of_work()) return false;
      // The heaviest outside item goes first; now and then a random one, to shake things up.
      std::size_t pick = 0;
      if (rng_() % 8 == 0) {
        pick = rng_() % outside.size();
      } else {
        for (std::size_t k = 1; k < outside.size(); ++k) {
          if (weight(outside[k]) > weight(outside[pick])) pick = k;
        }
      }
      // Looking for the item and for room costs work too; without counting it, an item that
      // no bin can take even by pushing others out would spin here without end.
      effort_.spent += outside.size() + bins.size();
      const int item = outside[pick];
      outside.erase(outside.begin() + static_cast<std::ptrdiff_t>(pick));
      std::vector<std::size_t> order(bins.size());
      std::iota(order.begin(), order.end(), 0);
      std::shuffle(order.begin(), order.end(), rng_);
      if (insert(bins, order, item)) continue;
      if (!eject_for(bins, order, item, outside)) {
        penalty_[item] += 1.0;
        outside.push_back(item);
      }
    }
    return true;
  }

  bool insert(std::vector<SearchBin>& bins, const std::vector<std::size_t>& order, int item) {
    const Length a = p_.items[item].area();
    for (const std::size_t b : order) {
      SearchBin& bin = bins[b];
      if (bin.area + a > p_.bin.area() || known_full(b, item)) continue;
      std::vector<int> trial = bin.items;
      trial.push_back(item);
      BinSpots spots;
      if (packer_.pack(trial, spots, effort_, kInsertTries)) {
        bin.items = std::move(trial);
        bin.spots = std::move(spots);
        bin.area += a;
        no_room_[b].clear();
        return true;
      }
      if (alike_) no_room_[b].push_back(kind_[item]);
    }
    return false;
  }

  // Makes room for `item` in one bin by pushing out the lightest one or two items that leave
  // room, if they weigh less than it.
  bool eject_for(std::vector<SearchBin>& bins, const std::vector<std::size_t>& order, int item,
                 std::vector<int>& outside) {
    const Length a = p_.items[item].area();
    const double limit = weight(item);
    struct Move {
      std::size_t bin = 0;
      std::vector<int> removed;
      std::vector<int> items;
      BinSpots spots;
      double weight = 0;
    };
    Move best;
    best.weight = limit;
    bool found = false;
    for (const std::size_t b : order) {
      if (out_of_work()) break;
      const SearchBin& bin = bins[b];
      effort_.spent += bin.items.size() * bin.items.size();
      struct Candidate {
        std::vector<std::size_t> at;
        double weight;
      };
      std::vector<Candidate> candidates;
      const Length room = p_.bin.area() - bin.area - a;
      for (std::size_t j = 0; j < bin.items.size(); ++j) {
        const int one = bin.items[j];
        const double w1 = weight(one);
        if (w1 < best.weight && room + p_.items[one].area() >= 0) {
          candidates.push_back({{j}, w1});
        }
      }
      std::stable_sort(candidates.begin(), candidates.end(),
                       [](const Candidate& x, const Candidate& y) { return x.weight < y.weight; });
      // Pairs from the lightest items only, so a bin of thousands costs no more to look at
      // than one of dozens.
      std::vector<std::size_t> light(bin.items.size());
      std::iota(light.begin(), light.end(), 0);
      if (light.size() > kPairItems) {
        std::partial_sort(light.begin(), light.begin() + kPairItems, light.end(),
                          [&](std::size_t x, std::size_t y) {
                            return weight(bin.items[x]) < weight(bin.items[y]);
                          });
        light.resize(kPairItems);
        std::sort(light.begin(), light.end());
      }
      std::vector<Candidate> pairs;
      for (std::size_t jj = 0; jj < light.size(); ++jj) {
        for (std::size_t kk = jj + 1; kk < light.size(); ++kk) {
          const std::size_t j = light[jj];
          const std::size_t k = light[kk];
          const int x = bin.items[j];
          const int y = bin.items[k];
          const double w2 = weight(x) + weight(y);
          if (w2 < best.weight && room + p_.items[x].area() + p_.items[y].area() >= 0) {
            pairs.push_back({{j, k}, w2});
          }
        }
      }
      std::stable_sort(pairs.begin(), pairs.end(),
                       [](const Candidate& x, const Candidate& y) { return x.weight < y.weight; });
      if (pairs.size() > kPairsPerBin) pairs.resize(kPairsPerBin);
      candidates.insert(candidates.end(), pairs.begin(), pairs.end());
      // Taking out one item or another of the same kind leaves the same shapes to repack.
      std::vector<std::vector<int>> tried;
      for (const Candidate& c : candidates) {
        if (c.weight >= best.weight) continue;
        std::vector<int> kinds;
        for (const std::size_t j : c.at) kinds.push_back(kind_[bin.items[j]]);
        std::sort(kinds.begin(), kinds.end());
        if (alike_ && std::find(tried.begin(), tried.end(), kinds) != tried.end()) continue;
        tried.push_back(std::move(kinds));
        std::vector<int> trial;
        std::vector<int> removed;
        for (std::size_t j = 0; j < bin.items.size(); ++j) {
          if (std::find(c.at.begin(), c.at.end(), j) != c.at.end()) {
            removed.push_back(bin.items[j]);
          } else {
            trial.push_back(bin.items[j]);
          }
        }
        trial.push_back(item);
        BinSpots spots;
        if (packer_.pack(trial, spots, effort_, kEjectTries)) {
          best = Move{b, std::move(removed), std::move(trial), std::move(spots), c.weight};
          found = true;
          break;
        }
      }
    }
    if (!found) return false;
    SearchBin& bin = bins[best.bin];
    no_room_[best.bin].clear();
    bin.items = std::move(best.items);
    bin.spots = std::move(best.spots);
    bin.area = items_area(p_, bin.items);
    for (const int r : best.removed) {
      penalty_[r] += 0.5;
      outside.push_back(r);
    }
    return true;
  }

  const PackProblem& p_;
  const SingleBinPacker packer_;
  const SearchLimits& limits_;
  Effort& effort_;
  std::mt19937_64 rng_;
  std::vector<double> penalty_;
  const std::vector<int> kind_;            // per item, its first alike item
  const bool alike_;                       // at most half as many kinds as items
  std::vector<std::vector<int>> no_room_;  // per bin, kinds that found no room in it as it is
};

}  // namespace

Packing fewer_bins(const PackProblem& problem, Packing start, const SearchLimits& limits,
                   Effort& effort) {
  return BinEmptying(problem, limits, effort).run(std::move(start));
}

}  // namespace kerfwise::packing
