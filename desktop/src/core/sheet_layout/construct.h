// Constructive packings: items taken in one order, each put where a rule likes it best.
#pragma once

#include <limits>
#include <vector>

#include "core/sheet_layout/free_rect_bin.h"
#include "core/sheet_layout/pack_types.h"

namespace kerfwise::packing {

enum class BinChoice {
  first_fit,  // the earliest open bin that holds the item
  best_fit,   // the best-scoring position over all open bins
};

// The rules worth trying for a kind of cut; with turning, each also keeping items as given
// where they fit so.
std::vector<Rule> rules_for(Cuts cuts, bool turning);
// The rules for a problem: as above, or with a stage limit the fits that build strips, for
// each first-stage direction the problem allows.
std::vector<Rule> rules_for(const PackProblem& problem);
bool any_turnable(const PackProblem& problem);

// Item orders, largest first by several measures: area, perimeter, longer side, width, length.
std::vector<std::vector<int>> decreasing_orders(const PackProblem& problem);

// How many of the latest bins a construction keeps open: a few, so that big jobs take time in
// proportion to their pieces, or all, as the plain packer does.
inline constexpr std::size_t kLatestBinsOpen = 24;
inline constexpr std::size_t kAllBinsOpen = std::numeric_limits<std::size_t>::max();

// Every item of `order`, opening bins as needed but no more than `most_bins`; an item no bin
// takes goes to `left` (which may be null only when bins are unlimited). Charges `effort` as it
// goes and gives up, answering false with `packing` unusable, once the effort is over.
bool construct(const PackProblem& problem, const std::vector<int>& order, Rule rule,
               BinChoice choice, Effort& effort, Packing& packing,
               std::size_t most_bins = std::numeric_limits<std::size_t>::max(),
               std::vector<int>* left = nullptr, std::size_t open_bins = kLatestBinsOpen);

// Bin after bin, each filled as full by area as a few orders and rules fill it from the items
// still out: slower than `construct` (each bin looks at every item left), but on jobs of many
// alike pieces the fuller first bins often leave fewer in all. False once `effort` is over.
bool fill_bin_by_bin(const PackProblem& problem, Effort& effort, Packing& packing);

// The quick packing every request gets even past its deadline: items lying wide, tallest
// first, along shelves cut across the bin. A shelf layout is also a guillotine layout. Takes
// time in proportion to the items (after one sort), whatever their sizes. With a stage limit
// whose first stage cuts x = const, the shelves run the other way. At most `most_bins`
// bins, the items they cannot take in `left` as with `construct`.
Packing shelf_packing(const PackProblem& problem,
                      std::size_t most_bins = std::numeric_limits<std::size_t>::max(),
                      std::vector<int>* left = nullptr);

// Puts a set of items into one empty bin, trying a few orders and rules. Each item's rank in
// every order is worked out once, so trying a set costs no comparisons of sizes.
class SingleBinPacker {
 public:
  // `first_rule` shifts where the tries start among the rules, so searches running side by
  // side try different ones first.
  explicit SingleBinPacker(const PackProblem& problem, std::size_t first_rule = 0);
  // True and the spots when one of the first `tries` order-and-rule pairs holds every item.
  bool pack(const std::vector<int>& items, BinSpots& spots, Effort& effort, int tries) const;

 private:
  const PackProblem* problem_;
  std::vector<Rule> rules_;
  std::size_t first_rule_;
  std::vector<std::vector<int>> ranks_;  // per order, per item
};

Length items_area(const PackProblem& problem, const std::vector<int>& items);

// The plain packer the engine is measured against: MaxRects, best short side fit over all
// bins, the fewest bins of the five decreasing orders.
std::size_t plain_maxrects_bins(const PackProblem& problem);

}  // namespace kerfwise::packing
