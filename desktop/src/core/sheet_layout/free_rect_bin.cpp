/*
 * Keeps the empty space of one bin as a list of rectangles, scores where an item could go, and
 * updates the list after each placement. A choice carries the index of its rectangle in that list,
 * so it holds only until the next placement or reset. Placing records the item first, then
 * reshapes the list in one of three ways, depending on whether cuts are free, guillotine or
 * limited in stages. Both steps add to a work count that reset clears.
 */
#include "core/sheet_layout/free_rect_bin.h"

#include <algorithm>

namespace kerfwise::packing {

namespace {

// Shared edges count as inside, so two equal rectangles contain each other; place_free relies on
// this to find duplicates.
bool contains(const Rect& outer, const Rect& inner) {
  return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
         inner.y + inner.h <= outer.y + outer.h;
}

// Strict, so rectangles that only touch do not overlap, and a free one beside a new item stays
// whole.
bool overlaps(const Rect& a, const Rect& b) {
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

// Length of the shared part of [a0, a1] and [b0, b1].
Length shared(Length a0, Length a1, Length b0, Length b1) {
  return std::max<Length>(0, std::min(a1, b1) - std::max(a0, b0));
}

}  // namespace

FreeRectBin::FreeRectBin(const PackProblem& problem) : problem_(&problem) {
  free_.reserve(32);
  reset();
}

// x_first_ is left as it is, since the first placement after this sets it before it is read.
void FreeRectBin::reset() {
  free_.clear();
  spots_.clear();
  edges_.reset();
  used_area_ = 0;
  work_ = 0;
  free_.push_back({0, 0, problem_->bin.w, problem_->bin.h});
}

// Sums how much of the candidate's outline lies on the bin's walls or against placed items. A 40
// by 20 item in the corner of an empty, larger bin scores 20 + 40 = 60.
Length FreeRectBin::contact(Length x, Length y, Length w, Length h) const {
  Length total = 0;
  if (x == 0) total += h;
  if (x + w == problem_->bin.w) total += h;
  if (y == 0) total += w;
  if (y + h == problem_->bin.h) total += w;
  if (edges_) {
    auto across = [&](const auto& lines, Length at, bool along_y) {
      const auto found = lines.find(at);
      if (found == lines.end()) return;
      for (const std::size_t k : found->second) {
        const Spot& s = spots_[k];
        total += along_y ? shared(y, y + h, s.y, s.y + problem_->placed_h(s))
                         : shared(x, x + w, s.x, s.x + problem_->placed_w(s));
      }
    };
    across(edges_->right, x, true);
    across(edges_->left, x + w, true);
    across(edges_->top, y, false);
    across(edges_->bottom, y + h, false);
    return total;
  }
  for (const Spot& s : spots_) {
    const Length sw = problem_->placed_w(s);
    const Length sh = problem_->placed_h(s);
    if (s.x + sw == x || x + w == s.x) total += shared(y, y + h, s.y, s.y + sh);
    if (s.y + sh == y || y + h == s.y) total += shared(x, x + w, s.x, s.x + sw);
  }
  return total;
}

Choice FreeRectBin::choose(int item, Rule rule) const {
  const Item& it = problem_->items[item];
  const bool may_turn = it.turnable && it.w != it.h;
  if (rule.lean != Lean::either && may_turn) {
    // With a wide lean a 30 by 50 item is tried as 50 by 30 first, and as given only if no free
    // rectangle takes it that way.
    const bool turn_first = rule.lean == Lean::wide ? it.w < it.h : it.w > it.h;
    const Choice first = choose_turned(item, rule, turn_first, false);
    return first.found ? first : choose_turned(item, rule, !turn_first, false);
  }
  return choose_turned(item, rule, false, may_turn);
}

Choice FreeRectBin::choose_turned(int item, Rule rule, bool turned, bool both) const {
  const Item& it = problem_->items[item];
  work_ += free_.size() * (both ? 2 : 1) + 1;
  Choice best;
  for (std::size_t f = 0; f < free_.size(); ++f) {
    const Rect& r = free_[f];
    for (int turn = turned ? 1 : 0; turn < 2; ++turn) {
      if (turn == 1 && !both && !turned) break;
      if (turn == 0 && turned) continue;
      const Length w = turn ? it.h : it.w;
      const Length h = turn ? it.w : it.h;
      if (w > r.w || h > r.h) continue;
      Choice c;
      c.found = true;
      c.free_index = f;
      c.x = r.x;
      c.y = r.y;
      c.turned = turn == 1;
      const Length left_w = r.w - w;
      const Length left_h = r.h - h;
      // Lower wins, so contact and stage are negated. A 40 by 20 piece in a 100 by 30 rectangle
      // leaves 60 and 10: short_side scores 10 then 60, area 3000 - 800 = 2200 then 10.
      switch (rule.fit) {
        case Fit::short_side:
          c.score1 = std::min(left_w, left_h);
          c.score2 = std::max(left_w, left_h);
          break;
        case Fit::area:
          c.score1 = r.w * r.h - w * h;
          c.score2 = std::min(left_w, left_h);
          break;
        case Fit::bottom_left:
          c.score1 = r.y + h;
          c.score2 = r.x;
          break;
        case Fit::contact:
          c.score1 = -contact(r.x, r.y, w, h);
          c.score2 = std::min(left_w, left_h);
          break;
        case Fit::deepest:
          c.score1 = -r.stage;
          c.score2 = std::min(left_w, left_h);
          break;
      }
      // Only a strictly better score replaces the best, so a tie keeps the earlier free rectangle,
      // and within one the item as given.
      if (c.better_than(best)) best = c;
    }
  }
  return best;
}

void FreeRectBin::place(int item, const Choice& choice, Rule rule) {
  Spot spot{item, choice.x, choice.y, choice.turned};
  const Rect placed{choice.x, choice.y, problem_->placed_w(spot), problem_->placed_h(spot)};
  spots_.push_back(spot);
  // The lines are built once from all items so far, the newest included, and then extended by one
  // item per placement; doing both at once would count that item's contact twice.
  if (edges_) {
    add_edge_lines(spots_.size() - 1);
  } else if (spots_.size() == kSpotsBeforeEdgeLines && problem_->cuts == Cuts::free) {
    edges_ = std::make_unique<EdgeLines>();
    for (std::size_t k = 0; k < spots_.size(); ++k) add_edge_lines(k);
  }
  used_area_ += placed.w * placed.h;
  // Later rules cannot change the direction within this bin: the stage numbers in free_ stand for
  // a direction only together with x_first_.
  if (spots_.size() == 1) x_first_ = rule.x_first;
  if (problem_->staged()) {
    place_staged(placed, choice.free_index);
  } else if (problem_->cuts == Cuts::guillotine) {
    place_guillotine(placed, choice.free_index, rule.split);
  } else {
    place_free(placed);
  }
}

void FreeRectBin::add_edge_lines(std::size_t spot) {
  const Spot& s = spots_[spot];
  edges_->left[s.x].push_back(spot);
  edges_->right[s.x + problem_->placed_w(s)].push_back(spot);
  edges_->bottom[s.y].push_back(spot);
  edges_->top[s.y + problem_->placed_h(s)].push_back(spot);
}

void FreeRectBin::place_free(const Rect& placed) {
  // The hot path of every search: the rectangles are filtered in place and the split pieces
  // collected in a buffer each thread keeps.
  thread_local std::vector<Rect> added;
  added.clear();
  std::size_t kept = 0;
  for (std::size_t i = 0; i < free_.size(); ++i) {
    const Rect r = free_[i];
    if (!overlaps(r, placed)) {
      free_[kept++] = r;
      continue;
    }
    // Each piece spans the full height or width of the old rectangle, so pieces overlap: a 40 by
    // 30 item in the corner of a 100 by 100 rectangle leaves 60 by 100 and 100 by 70.
    if (placed.x > r.x) added.push_back({r.x, r.y, placed.x - r.x, r.h});
    if (placed.x + placed.w < r.x + r.w) {
      added.push_back({placed.x + placed.w, r.y, r.x + r.w - placed.x - placed.w, r.h});
    }
    if (placed.y > r.y) added.push_back({r.x, r.y, r.w, placed.y - r.y});
    if (placed.y + placed.h < r.y + r.h) {
      added.push_back({r.x, placed.y + placed.h, r.w, r.y + r.h - placed.y - placed.h});
    }
  }
  free_.resize(kept);
  work_ += free_.size() + added.size() * (kept + added.size());
  // Only the new pieces can be contained in something: the kept ones were maximal already.
  for (std::size_t i = 0; i < added.size(); ++i) {
    bool redundant = false;
    // Stops at `kept` because free_ grows in this loop; the new pieces are compared with each
    // other through `added`.
    for (std::size_t k = 0; k < kept && !redundant; ++k) redundant = contains(free_[k], added[i]);
    for (std::size_t j = 0; j < added.size() && !redundant; ++j) {
      if (j == i || !contains(added[j], added[i])) continue;
      // Of two equal ones, keep the first.
      redundant = !contains(added[i], added[j]) || j < i;
    }
    if (!redundant) free_.push_back(added[i]);
  }
}

void FreeRectBin::place_guillotine(const Rect& placed, std::size_t free_index, Split split) {
  const Rect r = free_[free_index];
  work_ += free_.size();
  free_.erase(free_.begin() + static_cast<std::ptrdiff_t>(free_index));
  const Length left_w = r.w - placed.w;
  const Length left_h = r.h - placed.h;
  // Cutting across the full width first leaves the strip above the piece as wide as the
  // free rectangle; otherwise the strip to its right is as tall.
  bool full_width_above = split == Split::shorter_leftover ? left_w <= left_h : left_w > left_h;
  if (split == Split::larger_rest) {
    // Whichever cut leaves the larger of the two rests as large as it can be.
    const Length above_full = r.w * left_h;
    const Length right_full = left_w * r.h;
    full_width_above = above_full >= right_full;
  }
  // For a 40 by 30 piece in 100 by 60, larger_rest compares 100 * 30 = 3000 with 60 * 60 = 3600,
  // so the right part gets the full height: 60 by 60, with 40 by 30 above the piece.
  // longer_leftover finds 60 > 30 and keeps 100 by 30 above, with 60 by 30 to the right.
  Rect right{r.x + placed.w, r.y, left_w, full_width_above ? placed.h : r.h};
  Rect above{r.x, r.y + placed.h, full_width_above ? r.w : placed.w, left_h};
  if (right.w > 0 && right.h > 0) free_.push_back(right);
  if (above.w > 0 && above.h > 0) free_.push_back(above);
}

void FreeRectBin::place_staged(const Rect& placed, std::size_t free_index) {
  const Rect r = free_[free_index];
  work_ += free_.size();
  free_.erase(free_.begin() + static_cast<std::ptrdiff_t>(free_index));
  // This stage's cut takes a band as thick as the piece off the rectangle, the rest staying in
  // this stage for more bands; the next stage's cut frees the piece from the band, whose rest
  // takes pieces in that stage. Past the last stage the band's rest is only the trim's waste.
  const bool x_lines = (r.stage % 2 == 1) == x_first_;
  const bool last = r.stage >= problem_->stages;
  Rect rest;
  Rect band_rest;
  if (x_lines) {
    // A 40 by 30 piece in a 100 by 60 rectangle of stage 1 leaves 60 by 60 still at stage 1, and
    // 40 by 30 above the piece at stage 2.
    rest = {r.x + placed.w, r.y, r.w - placed.w, r.h, r.stage};
    band_rest = {r.x, r.y + placed.h, placed.w, r.h - placed.h, r.stage + 1};
  } else {
    rest = {r.x, r.y + placed.h, r.w, r.h - placed.h, r.stage};
    band_rest = {r.x + placed.w, r.y, r.w - placed.w, placed.h, r.stage + 1};
  }
  if (rest.w > 0 && rest.h > 0) free_.push_back(rest);
  // Another piece in the last stage's band would need a cut beyond the limit, so that space is
  // given up.
  if (!last && band_rest.w > 0 && band_rest.h > 0) free_.push_back(band_rest);
}

}  // namespace kerfwise::packing
