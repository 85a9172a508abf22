// Sheets built strip by strip: fewer than a start of one sheet per piece, every piece once,
// inside its sheet, none overlapping, each sheet cut apart in three stages the way asked.
#include "core/sheet_layout/staged_fill.h"

#include <gtest/gtest.h>

#include <random>

#include "core/sheet_layout/cut_tree.h"

namespace kerfwise::packing {
namespace {

TEST(StagedFill, SheetsOfAFewLargePiecesAreCutInThreeStages) {
  struct Case {
    FirstStage first;
    bool turnable;
    Length lo, hi;  // piece sides, on a sheet 100 by 100
  };
  const Case cases[] = {
      {FirstStage::y_lines, false, 20, 70}, {FirstStage::x_lines, false, 20, 70},
      {FirstStage::either, true, 20, 70},   {FirstStage::y_lines, true, 5, 45},
      {FirstStage::x_lines, true, 30, 100},
  };
  std::mt19937 rng(3);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "first " << static_cast<int>(c.first) << ", turnable "
                                    << c.turnable << ", sides " << c.lo << "-" << c.hi);
    PackProblem problem;
    problem.bin = {100, 100};
    problem.cuts = Cuts::guillotine;
    problem.stages = 3;
    problem.first = c.first;
    std::uniform_int_distribution<Length> side(c.lo, c.hi);
    Packing start;
    for (int i = 0; i < 30; ++i) {
      problem.items.push_back({side(rng), side(rng), c.turnable});
      start.bins.push_back({{i, 0, 0, false}});
    }
    Effort effort{0, 2'000'000};
    const Packing packing = fewer_staged_bins(problem, start, 1, 7, effort);
    EXPECT_LT(packing.bins.size(), start.bins.size());
    std::vector<int> seen(problem.items.size(), 0);
    for (const BinSpots& bin : packing.bins) {
      for (std::size_t a = 0; a < bin.size(); ++a) {
        ++seen[static_cast<std::size_t>(bin[a].item)];
        const Length aw = problem.placed_w(bin[a]);
        const Length ah = problem.placed_h(bin[a]);
        EXPECT_TRUE(bin[a].x >= 0 && bin[a].y >= 0 && bin[a].x + aw <= 100 && bin[a].y + ah <= 100);
        EXPECT_TRUE(c.turnable || !bin[a].turned);
        for (std::size_t b = a + 1; b < bin.size(); ++b) {
          const bool apart =
              bin[a].x + aw <= bin[b].x || bin[b].x + problem.placed_w(bin[b]) <= bin[a].x ||
              bin[a].y + ah <= bin[b].y || bin[b].y + problem.placed_h(bin[b]) <= bin[a].y;
          EXPECT_TRUE(apart) << "items " << bin[a].item << " and " << bin[b].item;
        }
      }
      bool cut = false;
      for (const bool x_first : {true, false}) {
        if (c.first == (x_first ? FirstStage::y_lines : FirstStage::x_lines)) continue;
        BinSpots moved = bin;
        cut = cut || cut_tree(problem, moved, 0, 3, x_first).has_value();
      }
      EXPECT_TRUE(cut) << "a sheet needs more than three stages";
    }
    for (const int n : seen) EXPECT_EQ(n, 1);
  }
}

}  // namespace
}  // namespace kerfwise::packing
