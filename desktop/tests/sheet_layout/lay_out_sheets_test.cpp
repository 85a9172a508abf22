// Sheet layouts checked by an independent checker: random requests of every mode, kitchen
// jobs as shops cut them, the edge of the trimmed sheet, offcuts, and the texts bad requests
// get.
#include "core/sheet_layout/lay_out_sheets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "core/sheet_layout/construct.h"
#include "sheet_layout/layout_checker.h"
#include "sheet_layout/real_board_jobs.h"

namespace kerfwise {
namespace {

using testing_layout::layout_faults;

// One fault per line and empty text when there are none, so a comparison with "" prints the whole
// list on failure.
std::string faults_text(const std::vector<std::string>& faults) {
  std::string text;
  for (const std::string& f : faults) text += f + "\n";
  return text;
}

// Lays out the request and has the checker go over the result. A refused request fails the test
// but still returns an empty layout, as ASSERT cannot be used in a function that returns a value.
// Callers must therefore check the number of sheets before indexing.
SheetLayout laid_out(const SheetLayoutRequest& request) {
  Expected<SheetLayout> layout = lay_out_sheets(request);
  EXPECT_TRUE(layout.ok()) << layout.error();
  if (!layout) return {};
  EXPECT_EQ(faults_text(layout_faults(request, *layout)), "");
  return std::move(*layout);
}

// Tries the checker on layouts worked out by hand, sound and faulty, because the tests below rely
// on it to notice faults.
TEST(LayoutChecker, FindsTheFaultsItLooksFor) {
  // Two pieces side by side on a 10 x 10 sheet with 1 of spacing and no margin.
  SheetLayoutRequest request;
  request.sheets = {{10, 10, std::nullopt}};
  request.pieces = {{"a", 4, 10, 1, true}, {"b", 5, 10, 1, false}};
  request.spacing = 1;
  request.rotation = true;
  // Puts piece b at `bx`. With 5, the gap to a is 5 - 4 = 1 and b ends at 5 + 5 = 10, the sheet's
  // edge. With 4.5 the gap is only 0.5, and with 5.5 b ends at 10.5. The 0.9 is the used share,
  // (40 + 50) / 100.
  const auto sheet = [&](double bx, bool b_rotated) {
    LaidOutSheet s{0, 10, 10, {{0, 0, 0, 4, 10, false}, {1, bx, 0, 5, 10, b_rotated}}, 0.9};
    if (b_rotated) s.placements[1] = {1, bx, 0, 10, 5, true};
    return SheetLayout{{s}};
  };
  EXPECT_EQ(faults_text(layout_faults(request, sheet(5, false))), "");
  EXPECT_NE(faults_text(layout_faults(request, sheet(4.5, false))), "");  // too close
  EXPECT_NE(faults_text(layout_faults(request, sheet(5.5, false))), "");  // past the edge
  request.pieces[1].grain = true;
  request.pieces[1].width = 10;
  request.pieces[1].length = 5;
  EXPECT_NE(faults_text(layout_faults(request, sheet(0, true))), "");  // turned grain piece

  // Four pieces turning round a centre square: no straight cut runs through.
  SheetLayoutRequest pinwheel;
  pinwheel.sheets = {{3, 3, std::nullopt}};
  pinwheel.pieces = {{"p", 2, 1, 2, false}, {"q", 1, 2, 2, false}};
  pinwheel.cuts = CutStyle::guillotine;
  // The centre from (1, 1) to (2, 2) stays empty, so 8 of 9 is used. Cuts at x = 1 and x = 2 would
  // run through the first and third placement, and cuts at y = 1 and y = 2 through the second and
  // fourth.
  SheetLayout wheel{{{0,
                      3,
                      3,
                      {{0, 0, 0, 2, 1, false},
                       {1, 2, 0, 1, 2, false},
                       {0, 1, 2, 2, 1, false},
                       {1, 0, 1, 1, 2, false}},
                      8.0 / 9}}};
  EXPECT_NE(faults_text(layout_faults(pinwheel, wheel)), "");
  pinwheel.cuts = CutStyle::free;
  EXPECT_EQ(faults_text(layout_faults(pinwheel, wheel)), "");
}

// Random jobs in shop sizes, 1/64 in steps, several stocks, some with quantities.
SheetLayoutRequest random_request(std::mt19937& rng, CutStyle cuts, bool rotation) {
  // Draws whole sixty-fourths, which a double holds exactly: 2561 / 64 is 40.015625 with no
  // rounding.
  auto sixty_fourths = [&](int lo, int hi) {
    return std::uniform_int_distribution<int>(lo * 64, hi * 64)(rng) / 64.0;
  };
  SheetLayoutRequest r;
  r.cuts = cuts;
  r.rotation = rotation;
  r.spacing = std::uniform_int_distribution<int>(0, 3)(rng) / 8.0;
  r.margin = std::uniform_int_distribution<int>(0, 2)(rng) / 4.0;
  r.time_limit_ms = 40;
  // This stock has no count and measures at least 40 x 80. The widest margin, 0.5, leaves 39 x 79,
  // more than the largest piece of 38 x 78, so a random request can be met even without turning.
  // Keep that true when changing a range.
  r.sheets.push_back({sixty_fourths(40, 60), sixty_fourths(80, 120), std::nullopt});
  if (rng() % 2)
    r.sheets.insert(r.sheets.begin(), {sixty_fourths(10, 40), sixty_fourths(10, 60), 2u});
  const int kinds = std::uniform_int_distribution<int>(1, 12)(rng);
  for (int k = 0; k < kinds; ++k) {
    // Members in braces are evaluated left to right, which keeps the random draws in a fixed
    // order; plain function arguments would not promise that.
    r.pieces.push_back({"p" + std::to_string(k), sixty_fourths(1, 38), sixty_fourths(1, 78),
                        static_cast<std::uint32_t>(std::uniform_int_distribution<int>(1, 6)(rng)),
                        rng() % 3 == 0});
  }
  return r;
}

TEST(LayOutSheets, RandomRequestsOfEveryModeGiveSoundLayouts) {
  // The seed repeats the same requests with one standard library, but another may map the same
  // numbers to other values. All rounds share the generator, so replaying a failing one needs the
  // draws before it.
  std::mt19937 rng(26);
  for (const CutStyle cuts : {CutStyle::free, CutStyle::guillotine}) {
    for (const bool rotation : {false, true}) {
      for (int round = 0; round < 12; ++round) {
        const SheetLayoutRequest request = random_request(rng, cuts, rotation);
        SCOPED_TRACE(testing::Message() << "cuts " << static_cast<int>(cuts) << ", rotation "
                                        << rotation << ", round " << round);
        laid_out(request);
      }
    }
  }
}

// A kitchen's cabinet parts in inches; doors and drawer fronts keep their grain. In millimetres
// when `mm_per_inch` is given, rounded to whole millimetres.
std::vector<SheetPiece> kitchen_parts(double mm_per_inch = 0) {
  std::vector<SheetPiece> parts = {
      {"base side", 23.25, 34.5, 12, false},
      {"base bottom", 23.25, 34.5, 6, false},
      {"wall side", 11.25, 30, 10, false},
      {"wall top", 11.25, 28.5, 10, false},
      {"tall side", 23.25, 84, 2, false},
      {"shelf", 22.5, 33.75, 8, false},
      {"back", 34.5, 30, 5, false},
      {"stretcher", 4, 34.5, 12, false},
      {"door", 17.875, 30.125, 12, true},
      {"tall door", 23.875, 83.75, 2, true},
      {"drawer front", 29.875, 7.125, 6, true},
      {"filler", 3, 34.5, 2, false},
      {"toe kick", 4.5, 94, 2, false},
      {"drawer side", 4.75, 21, 12, false},
  };
  if (mm_per_inch > 0) {
    for (SheetPiece& p : parts) {
      // Whole millimetres: 23.25 * 25.4 = 590.55 becomes 591.
      p.width = std::round(p.width * mm_per_inch);
      p.length = std::round(p.length * mm_per_inch);
    }
  }
  return parts;
}

// A plain MaxRects packer taking the best of five orders, in the request's own units times
// `units` (so every size is whole).
std::size_t plain_maxrects_sheets(const SheetLayoutRequest& r, double units) {
  packing::PackProblem problem;
  const auto whole = [&](double v) {
    return static_cast<packing::Length>(std::llround(v * units));
  };
  // Spacing is added to each piece and once to the bin, because n pieces in a row need only n - 1
  // gaps. For the 49 inch sheet that is 49 - 1 + 0.25 = 48.25, or 3088 sixty-fourths.
  problem.bin = {whole(r.sheets[0].width - 2 * r.margin + r.spacing),
                 whole(r.sheets[0].length - 2 * r.margin + r.spacing)};
  for (const SheetPiece& p : r.pieces) {
    for (std::uint32_t q = 0; q < p.quantity; ++q) {
      problem.items.push_back(
          {whole(p.width + r.spacing), whole(p.length + r.spacing), r.rotation && !p.grain});
    }
  }
  return packing::plain_maxrects_bins(problem);
}

TEST(LayOutSheets, KitchenJobsUseNoMoreSheetsThanPlainMaxRects) {
  struct Case {
    double sheet_w, sheet_l, spacing, margin, mm_per_inch, units;
  };
  // With `units` at 64 the inch sizes become whole, such as 17.875 * 64 = 1144. The millimetre
  // parts are already rounded, so 1 is enough.
  const Case cases[] = {
      {49, 97, 0.25, 0.5, 0, 64},
      {48, 96, 0.25, 0.5, 0, 64},
      {1220, 2750, 4, 10, 25.4, 1},
  };
  for (const Case& c : cases) {
    for (const CutStyle cuts : {CutStyle::free, CutStyle::guillotine}) {
      for (const bool rotation : {false, true}) {
        SheetLayoutRequest request;
        request.sheets = {{c.sheet_w, c.sheet_l, std::nullopt}};
        request.pieces = kitchen_parts(c.mm_per_inch);
        request.spacing = c.spacing;
        request.margin = c.margin;
        request.cuts = cuts;
        request.rotation = rotation;
        request.time_limit_ms = 300;
        SCOPED_TRACE(testing::Message() << c.sheet_w << " x " << c.sheet_l << ", cuts "
                                        << static_cast<int>(cuts) << ", rotation " << rotation);
        const SheetLayout layout = laid_out(request);
        // The plain packer knows nothing of straight cuts, so its count is no fair limit for
        // guillotine layouts; `laid_out` still checks those for faults.
        if (cuts == CutStyle::free) {
          EXPECT_LE(layout.sheets.size(), plain_maxrects_sheets(request, c.units));
        }
      }
    }
  }
}

TEST(LayOutSheets, PiecesAsLongAsTheTrimmedSheetFit) {
  struct Case {
    const char* name;
    double sheet_w, sheet_l, spacing, margin;
    std::vector<SheetPiece> pieces;
    std::size_t sheets;
  };
  const Case cases[] = {
      {"a not-a-number width is refused, not placed",
       48,
       96,
       0,
       0,
       {{"a", std::nan(""), 5, 1, false}},
       0},
      {"the whole trimmed sheet", 48, 96, 0.25, 0.5, {{"a", 47, 95, 1, true}}, 1},
      {"two halves less one kerf", 48, 96, 0.25, 0.5, {{"a", 23.375, 95, 2, true}}, 1},
      {"two halves a 1/64 too wide", 48, 96, 0.25, 0.5, {{"a", 23.390625, 95, 2, true}}, 2},
      {"millimetres with tenths", 1220, 2750, 4.2, 10.5, {{"a", 597.3, 2729, 2, true}}, 1},
      {"thirds of a metre", 1000, 1000, 0.1, 0, {{"a", 333.2, 1000, 3, true}}, 1},
      {"a hair within the trimmed sheet", 1220, 2440, 4, 0, {{"a", 1220, 2440 + 1e-8, 1, true}}, 1},
      {"two ten-thousandths of a millimetre over",
       1220,
       2440,
       4,
       0,
       {{"a", 1220, 2440.0002, 1, true}},
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SheetLayoutRequest request;
    request.sheets = {{c.sheet_w, c.sheet_l, std::nullopt}};
    request.pieces = c.pieces;
    request.spacing = c.spacing;
    request.margin = c.margin;
    for (const CutStyle cuts : {CutStyle::free, CutStyle::guillotine}) {
      request.cuts = cuts;
      if (c.sheets == 0) {
        const Expected<SheetLayout> refused = lay_out_sheets(request);
        ASSERT_FALSE(refused.ok());
        EXPECT_TRUE(refused.error().starts_with("piece `a`")) << refused.error();
      } else {
        EXPECT_EQ(laid_out(request).sheets.size(), c.sheets);
      }
    }
  }
}

TEST(LayOutSheets, OffcutsGoFirstWhenTheyAddNoSheet) {
  SheetLayoutRequest request;
  request.sheets = {{48, 96, std::nullopt}, {30, 40, 1u}};
  request.spacing = 0.25;
  request.margin = 0.5;
  request.rotation = true;
  // Small parts fit the offcut: the full sheet stays on the rack.
  request.pieces = {{"small", 12, 18, 4, false}};
  // The offcut less its margins is 29 x 39, and the four parts set two by two need 24.25 x 36.25.
  SheetLayout layout = laid_out(request);
  ASSERT_EQ(layout.sheets.size(), 1u);
  EXPECT_EQ(layout.sheets[0].stock, 1u);
  // One full sheet holds everything; taking the offcut too would cut two sheets.
  request.pieces = {{"big", 23.375, 47.375, 4, false}};
  // Set two by two, these fill the trimmed sheet exactly: 2 * 23.375 + 0.25 = 47 and 2 * 47.375 +
  // 0.25 = 95.
  layout = laid_out(request);
  ASSERT_EQ(layout.sheets.size(), 1u);
  EXPECT_EQ(layout.sheets[0].stock, 0u);
  // Only offcuts, and too few of them.
  request.sheets = {{30, 40, 1u}};
  request.pieces = {{"small", 12, 18, 5, false}};
  // Four of the parts fit the single offcut as before; the fifth is the one the message counts.
  const Expected<SheetLayout> short_of_stock = lay_out_sheets(request);
  ASSERT_FALSE(short_of_stock.ok());
  EXPECT_EQ(short_of_stock.error(), "the stock runs out: 1 pieces do not fit on the sheets given");
}

TEST(LayOutSheets, TheSameRequestGivesTheSameLayout) {
  std::mt19937 rng(7);
  for (const CutStyle cuts : {CutStyle::free, CutStyle::guillotine}) {
    SheetLayoutRequest request = random_request(rng, cuts, true);
    const Expected<SheetLayout> a = lay_out_sheets_with_work(request, 200000, 2);
    const Expected<SheetLayout> b = lay_out_sheets_with_work(request, 200000, 2);
    ASSERT_TRUE(a.ok() && b.ok());
    ASSERT_EQ(a->sheets.size(), b->sheets.size());
    for (std::size_t k = 0; k < a->sheets.size(); ++k) {
      ASSERT_EQ(a->sheets[k].placements.size(), b->sheets[k].placements.size());
      for (std::size_t i = 0; i < a->sheets[k].placements.size(); ++i) {
        const PiecePlacement& p = a->sheets[k].placements[i];
        const PiecePlacement& q = b->sheets[k].placements[i];
        // Compared exactly, without a tolerance, since a repeated run must give the very same
        // numbers.
        EXPECT_TRUE(p.piece == q.piece && p.x == q.x && p.y == q.y && p.rotated == q.rotated);
      }
    }
  }
}

// Requests far past a shop's: many small pieces on one large sheet, an offcut stock of
// thousands holding one piece each, a thousand offcuts nothing fits. Run with no clock, only
// the work can end them, so a loop that does not count its work, or that grows with the square
// of the pieces, never returns; with a clock of one millisecond each must still answer every
// piece, at worst on the quick shelf packing.
TEST(LayOutSheets, LargeRequestsEndOnTheirWorkWithCompleteLayouts) {
  auto small_pieces = [](int count, CutStyle cuts) {
    SheetLayoutRequest r;
    testing_layout::JobNumbers n(static_cast<std::uint64_t>(count));
    double area = 0;
    for (int i = 0; i < count; ++i) {
      const double w = n.between(20, 40);
      const double l = n.between(20, 40);
      area += w * l;
      r.pieces.push_back({"p" + std::to_string(i), w, l, 1, false});
    }
    const double side = std::ceil(std::sqrt(area / 0.8));
    r.sheets = {{side, side, std::nullopt}};
    r.spacing = 1;
    r.cuts = cuts;
    return r;
  };
  SheetLayoutRequest one_each;
  one_each.sheets = {{100, 100, 3000u}};
  one_each.pieces = {{"square", 80, 80, 3000, false}};
  one_each.spacing = 4;
  SheetLayoutRequest useless_offcuts;
  for (int i = 0; i < 1000; ++i) useless_offcuts.sheets.push_back({40, 40, 1u});
  useless_offcuts.sheets.push_back({1220, 2440, std::nullopt});
  useless_offcuts.pieces = {{"a", 300, 700, 300, false}, {"b", 60, 500, 200, false}};
  useless_offcuts.spacing = 4;
  useless_offcuts.margin = 10;
  useless_offcuts.rotation = true;
  SheetLayoutRequest many_sheets;
  many_sheets.sheets = {{1220, 2440, std::nullopt}};
  many_sheets.pieces = {{"a", 100, 200, 4000, false}, {"b", 150, 90, 2000, false}};
  many_sheets.spacing = 4;
  many_sheets.rotation = true;

  struct Case {
    const char* name;
    SheetLayoutRequest request;
  };
  const Case cases[] = {
      {"6000 pieces on one sheet, free cuts", small_pieces(6000, CutStyle::free)},
      {"6000 pieces on one sheet, guillotine cuts", small_pieces(6000, CutStyle::guillotine)},
      {"3000 offcuts holding one piece each", one_each},
      {"a thousand offcuts nothing fits", useless_offcuts},
      {"6000 pieces on many sheets", many_sheets},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Expected<SheetLayout> on_work = lay_out_sheets_with_work(c.request, 4'000'000, 2);
    ASSERT_TRUE(on_work.ok()) << on_work.error();
    EXPECT_EQ(faults_text(layout_faults(c.request, *on_work)), "");
    SheetLayoutRequest hurried = c.request;
    hurried.time_limit_ms = 1;
    laid_out(hurried);
  }
  EXPECT_EQ(lay_out_sheets_with_work(one_each, 4'000'000, 2)->sheets.size(), 3000u);
}

// Furniture jobs on real boards, many pieces alike: never more sheets than the plain packer,
// whose packings are among the first the engine makes, however little work it is given.
TEST(LayOutSheets, RealBoardJobsUseNoMoreSheetsThanPlainMaxRects) {
  for (std::uint64_t job = 0; job < 4; ++job) {
    for (const bool rotation : {false, true}) {
      const SheetLayoutRequest request = testing_layout::real_board_job(job, rotation);
      SCOPED_TRACE(testing::Message() << "job " << job << ", rotation " << rotation);
      for (const std::uint64_t work : {4'000'000ull, 20'000'000ull}) {
        const Expected<SheetLayout> layout = lay_out_sheets_with_work(request, work, 2);
        ASSERT_TRUE(layout.ok()) << layout.error();
        EXPECT_EQ(faults_text(layout_faults(request, *layout)), "");
        EXPECT_LE(layout->sheets.size(), plain_maxrects_sheets(request, 1));
      }
    }
  }
}

}  // namespace
}  // namespace kerfwise
