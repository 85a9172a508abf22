/*
 * Works out, from finished positions in a bin, the straight cuts that separate its items. The
 * recursion sweeps a rectangle's items into strips, closes the gaps between them, records one cut
 * per run of alike strips, then divides one strip of each run with the direction swapped. Alike
 * strips travel on as groups of matching items, so their positions shift together and their cuts
 * are counted by multiplication. The work is done on a copy of the positions, handed back only if
 * the whole bin comes apart.
 */
#include "core/sheet_layout/cut_tree.h"

#include <algorithm>
#include <tuple>

namespace kerfwise::packing {

namespace {

// Alike items, one in each copy of a repeated strip; the first leads.
using Group = std::vector<int>;

struct Node {
  Length x0, y0, x1, y1;  // grown: the far edges include a spacing
};

struct Segment {
  std::size_t begin = 0;  // items [begin, end) of the node's sorted list
  std::size_t end = 0;
  Length lo = 0;
  Length hi = 0;
};

class Deriver {
 public:
  Deriver(const PackProblem& problem, BinSpots& spots, Length spacing, int limit, bool x_first)
      : problem_(problem), spots_(spots), spacing_(spacing), limit_(limit), x_first_(x_first) {}

  // The node's coordinates are those of its first copy, and `times` is the number of copies it
  // stands for. On false, spots_ and cuts_ may be half changed and must be dropped.
  bool divide(const Node& node, std::vector<Group> items, int stage,
              std::optional<std::size_t> parent, bool in_rest, std::uint64_t times, int idle) {
    if (items.empty()) return true;
    // An item that fills its node needs no cut. This comes before the stage check because a
    // trimmed item arrives one stage beyond it: with a limit of 2 the trim is stage 3 and the
    // freed item comes in as stage 4.
    if (items.size() == 1 && size(items[0], true) == node.x1 - node.x0 &&
        size(items[0], false) == node.y1 - node.y0) {
      return true;
    }
    // Past the last stage only a trim that frees one item.
    if (limit_ > 0 && (stage > limit_ + 1 || (stage == limit_ + 1 && items.size() > 1))) {
      return false;
    }
    const bool x = (stage % 2 == 1) == x_first_;
    std::sort(items.begin(), items.end(),
              [&](const Group& a, const Group& b) { return lo(a, x) < lo(b, x); });
    std::vector<Segment> segments;
    for (std::size_t i = 0; i < items.size(); ++i) {
      const Length a = lo(items[i], x);
      const Length b = a + size(items[i], x);
      // Touching is enough for a line to pass: extents 0 to 50 and 50 to 80 give two segments,
      // while 0 to 50 and 40 to 80 merge into one from 0 to 80.
      if (segments.empty() || a >= segments.back().hi) {
        segments.push_back({i, i + 1, a, b});
      } else {
        segments.back().end = i + 1;
        segments.back().hi = std::max(segments.back().hi, b);
      }
    }
    // Each strip pushed against the one before, so the waste gathers at the far end.
    Length cursor = x ? node.x0 : node.y0;
    // In a node from 0 to 100, segments 10 to 40 and 50 to 80 move by 10 and 20, to 0 to 30 and 30
    // to 60, leaving 40 at the end. Every copy in a group moves by the same amount, so copies stay
    // alike.
    for (Segment& s : segments) {
      const Length by = s.lo - cursor;
      for (std::size_t i = s.begin; i < s.end; ++i) {
        for (const int k : items[i]) (x ? spots_[k].x : spots_[k].y) -= by;
      }
      s.lo -= by;
      s.hi -= by;
      cursor = s.hi;
    }
    const Length end = x ? node.x1 : node.y1;
    // A last segment that reaches the far edge is already free once the cut before it is made, so
    // it gets none of its own.
    const bool last_is_rest = segments.back().hi == end;
    if (segments.size() == 1 && last_is_rest) {
      // No line of this stage's direction: the node goes on to the next stage whole, unless
      // the last stage could not divide it either.
      if (idle > 0) return false;
      return divide(node, std::move(items), stage + 1, parent, in_rest, times, idle + 1);
    }

    // Items of each segment in the order of their place in it, which pairs the items of alike
    // segments.
    for (const Segment& s : segments) {
      std::sort(items.begin() + static_cast<std::ptrdiff_t>(s.begin),
                items.begin() + static_cast<std::ptrdiff_t>(s.end),
                [&](const Group& a, const Group& b) { return place(a, s, x) < place(b, s, x); });
    }
    auto alike = [&](const Segment& a, const Segment& b) {
      if (a.hi - a.lo != b.hi - b.lo || a.end - a.begin != b.end - b.begin) return false;
      for (std::size_t i = 0; i < a.end - a.begin; ++i) {
        if (place(items[a.begin + i], a, x) != place(items[b.begin + i], b, x)) return false;
      }
      return true;
    };
    const std::size_t cut_segments = segments.size() - (last_is_rest ? 1 : 0);
    struct Block {
      std::size_t first;
      std::size_t count;
      std::size_t cut;
    };
    std::vector<Block> blocks;
    for (std::size_t i = 0; i < cut_segments; ++i) {
      if (!blocks.empty() && alike(segments[blocks.back().first], segments[i])) {
        ++blocks.back().count;
      } else {
        blocks.push_back({i, 1, 0});
      }
    }
    const Length from = x ? node.y0 : node.x0;
    const Length to = (x ? node.y1 : node.x1) - spacing_;
    for (Block& b : blocks) {
      const Segment& s = segments[b.first];
      UnitCut cut;
      cut.stage = stage;
      cut.x_line = x;
      cut.start = s.lo;
      // The strip's thickness includes the kerf: 0 to 103 with a spacing of 3 sets 100.
      cut.at = s.hi - s.lo - spacing_;
      cut.from = from;
      cut.to = to;
      cut.repeat = static_cast<std::uint32_t>(b.count);
      cut.parent = parent;
      cut.in_rest = in_rest;
      cut.trim = limit_ > 0 && stage > limit_;
      // A strip repeated 3 times in a node that stands for 2 copies is cut 6 times.
      cut.times = times * b.count;
      for (std::size_t j = b.first; j < b.first + b.count; ++j)
        add_spots(cut.spots, items, segments[j]);
      // Kept as an index, since the recursion appends to cuts_ and may move its elements.
      b.cut = cuts_.size();
      cuts_.push_back(std::move(cut));
    }
    // Must run before the recursion, while back() is still this node's last cut. There is one,
    // because a single segment reaching the end has returned above.
    if (last_is_rest) add_spots(cuts_.back().rest, items, segments.back());

    auto part = [&](const Segment& s) {
      return x ? Node{s.lo, node.y0, s.hi, node.y1} : Node{node.x0, s.lo, node.x1, s.hi};
    };
    for (const Block& b : blocks) {
      const Segment& lead = segments[b.first];
      // Item i of each alike strip joins group i, the first strip's item in front, because lo,
      // size and place read only a group's first member. Three strips of two items give two groups
      // of three.
      std::vector<Group> merged(lead.end - lead.begin);
      for (std::size_t j = b.first; j < b.first + b.count; ++j) {
        const Segment& s = segments[j];
        for (std::size_t i = s.begin; i < s.end; ++i) {
          merged[i - s.begin].insert(merged[i - s.begin].end(), items[i].begin(), items[i].end());
        }
      }
      if (!divide(part(lead), std::move(merged), stage + 1, b.cut, false, times * b.count, 0)) {
        return false;
      }
    }
    if (last_is_rest) {
      const Segment& s = segments.back();
      std::vector<Group> rest(items.begin() + static_cast<std::ptrdiff_t>(s.begin),
                              items.begin() + static_cast<std::ptrdiff_t>(s.end));
      // The rest occurs once in each copy of this node, so `times` is not multiplied.
      return divide(part(s), std::move(rest), stage + 1, blocks.back().cut, true, times, 0);
    }
    return true;
  }

  std::vector<UnitCut> take_cuts() { return std::move(cuts_); }

 private:
  Length lo(const Group& g, bool x) const { return x ? spots_[g[0]].x : spots_[g[0]].y; }
  Length size(const Group& g, bool x) const {
    return x ? problem_.placed_w(spots_[g[0]]) : problem_.placed_h(spots_[g[0]]);
  }
  // Where an item lies within its segment, and its size.
  std::tuple<Length, Length, Length, Length> place(const Group& g, const Segment& s, bool x) const {
    const Spot& spot = spots_[g[0]];
    return {x ? spot.x - s.lo : spot.x, x ? spot.y : spot.y - s.lo, problem_.placed_w(spot),
            problem_.placed_h(spot)};
  }
  static void add_spots(std::vector<int>& into, const std::vector<Group>& items, const Segment& s) {
    for (std::size_t i = s.begin; i < s.end; ++i) {
      into.insert(into.end(), items[i].begin(), items[i].end());
    }
  }

  const PackProblem& problem_;
  BinSpots& spots_;
  Length spacing_;
  int limit_;
  bool x_first_;
  std::vector<UnitCut> cuts_;
};

}  // namespace

std::optional<CutTree> cut_tree(const PackProblem& problem, BinSpots& spots, Length spacing,
                                int stages, bool x_first) {
  BinSpots moved = spots;
  Deriver deriver(problem, moved, spacing, stages, x_first);
  std::vector<Group> items;
  for (std::size_t i = 0; i < moved.size(); ++i) items.push_back({static_cast<int>(i)});
  if (!deriver.divide({0, 0, problem.bin.w, problem.bin.h}, std::move(items), 1, std::nullopt,
                      false, 1, 0)) {
    return std::nullopt;
  }
  CutTree tree;
  tree.cuts = deriver.take_cuts();
  // Trims count towards the number and length of cuts but not towards the depth.
  for (const UnitCut& c : tree.cuts) {
    if (!c.trim) tree.stages = std::max(tree.stages, c.stage);
    tree.cut_count += c.times;
    tree.cut_length += static_cast<Length>(c.times) * (c.to - c.from);
  }
  spots = std::move(moved);
  return tree;
}

}  // namespace kerfwise::packing
