// One bin being filled: the free rectangles left in it and the items put down so far. With free
// cuts the free rectangles are all maximal empty rectangles (they overlap); with guillotine cuts
// each placement splits its free rectangle in two by one straight cut, so every bin stays
// producible by edge-to-edge cuts. With a stage limit each free rectangle knows the stage of
// the cut that would divide it next, and a placement cuts it that stage's way first.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "core/sheet_layout/pack_types.h"

namespace kerfwise::packing {

// How a position is chosen among the free rectangles.
// `deepest` (staged cuts only): the free rectangle of the latest stage first, filling stacks
// before strips and strips before the sheet, then the shorter side left.
enum class Fit { short_side, area, bottom_left, contact, deepest };
// How a guillotine free rectangle is split after a placement.
enum class Split { shorter_leftover, longer_leftover, larger_rest };

// Which way a turnable item lies when it fits both ways: either (the rule decides), or
// preferably wide (across the width) or long (along the length), turned the other way only
// where it fits nowhere so. Leaning keeps identical parts alike and builds strips.
enum class Lean { either, wide, long_way };

struct Rule {
  Fit fit = Fit::short_side;
  Split split = Split::shorter_leftover;
  Lean lean = Lean::either;
  // Staged guillotine cuts only: the first stage's lines run x = const (else y = const).
  bool x_first = true;
};

struct Rect {
  Length x = 0;
  Length y = 0;
  Length w = 0;
  Length h = 0;
  int stage = 1;  // staged guillotine cuts: the stage of the next cut dividing it
};

// A candidate position; lower scores are better.
struct Choice {
  bool found = false;
  std::size_t free_index = 0;
  Length x = 0;
  Length y = 0;
  bool turned = false;
  Length score1 = 0;
  Length score2 = 0;

  bool better_than(const Choice& other) const {
    if (!other.found) return found;
    if (!found) return false;
    if (score1 != other.score1) return score1 < other.score1;
    return score2 < other.score2;
  }
};

class FreeRectBin {
 public:
  explicit FreeRectBin(const PackProblem& problem);
  // Empty again, keeping the memory.
  void reset();

  Choice choose(int item, Rule rule) const;
  void place(int item, const Choice& choice, Rule rule);

  const BinSpots& spots() const { return spots_; }
  // Work done since the bin was made or emptied: rectangles looked at when choosing and
  // compared when placing, which is what the time goes on in either kind of cut.
  std::uint64_t work() const { return work_; }
  Length used_area() const { return used_area_; }

 private:
  // The best position as given (`turned` false) or turned, or either way when `both`.
  Choice choose_turned(int item, Rule rule, bool turned, bool both) const;
  Length contact(Length x, Length y, Length w, Length h) const;
  void place_free(const Rect& placed);
  void place_guillotine(const Rect& placed, std::size_t free_index, Split split);
  void place_staged(const Rect& placed, std::size_t free_index);

  // The placed items by the line each of their edges lies on, kept once a bin holds many, so
  // that a contact score looks only at the items along the candidate's edges.
  struct EdgeLines {
    std::unordered_map<Length, std::vector<std::size_t>> left, right, bottom, top;
  };
  static constexpr std::size_t kSpotsBeforeEdgeLines = 64;
  void add_edge_lines(std::size_t spot);

  const PackProblem* problem_;
  std::unique_ptr<EdgeLines> edges_;
  std::vector<Rect> free_;
  BinSpots spots_;
  Length used_area_ = 0;
  bool x_first_ = true;  // staged: set by the rule of the bin's first placement
  mutable std::uint64_t work_ = 0;
};

}  // namespace kerfwise::packing
