// The cut lists of guillotine sheets, checked by making their cuts independently of the engine:
// random requests in every stage limit and first-cut direction, with and without turning and
// margins, a kitchen for a panel saw in two and three stages, and larger board jobs.
#include <gtest/gtest.h>

#include <random>

#include "core/sheet_layout/lay_out_sheets.h"
#include "sheet_layout/cut_checker.h"
#include "sheet_layout/layout_checker.h"
#include "sheet_layout/real_board_jobs.h"

namespace kerfwise {
namespace {

using testing_layout::cut_faults;
using testing_layout::layout_faults;

std::string joined(const std::vector<std::string>& faults) {
  std::string text;
  for (const std::string& f : faults) text += f + "\n";
  return text;
}

// Lays the request out and checks the placements and every sheet's cuts.
SheetLayout checked(const SheetLayoutRequest& request) {
  Expected<SheetLayout> layout = lay_out_sheets(request);
  EXPECT_TRUE(layout.ok()) << layout.error();
  if (!layout) return {};
  EXPECT_EQ(joined(layout_faults(request, *layout)), "");
  for (std::size_t k = 0; k < layout->sheets.size() && request.cuts == CutStyle::guillotine; ++k) {
    EXPECT_EQ(joined(cut_faults(request, layout->sheets[k])), "") << "sheet " << k;
  }
  return std::move(*layout);
}

// Two pieces side by side on a 10 x 10 sheet, no margin or kerf: a rip at 4, then a crosscut
// of each strip.
struct SmallSheet {
  SheetLayoutRequest request;
  LaidOutSheet sheet;
};

SmallSheet small_sheet() {
  SmallSheet s;
  s.request.sheets = {{10, 10, std::nullopt}};
  s.request.pieces = {{"a", 4, 6, 1, false}, {"b", 6, 5, 1, false}};
  s.request.cuts = CutStyle::guillotine;
  s.request.stages = 2;
  s.request.first_cut = FirstCut::length;
  s.sheet.width = 10;
  s.sheet.length = 10;
  s.sheet.placements = {{0, 0, 0, 4, 6, false}, {1, 4, 0, 6, 5, false}};
  auto cut = [](std::uint32_t stage, bool along_length, double at, double x0, double y0, double x1,
                double y1, std::optional<std::size_t> parent, bool in_rest,
                std::vector<std::size_t> pieces, std::vector<std::size_t> rest) {
    SheetCut c;
    c.stage = stage;
    c.along_length = along_length;
    c.at = at;
    c.x0 = x0;
    c.y0 = y0;
    c.x1 = x1;
    c.y1 = y1;
    c.parent = parent;
    c.in_rest = in_rest;
    c.pieces = std::move(pieces);
    c.rest = std::move(rest);
    return c;
  };
  s.sheet.cuts = {cut(1, true, 4, 4, 0, 4, 10, std::nullopt, false, {0}, {1}),
                  cut(2, false, 6, 0, 6, 4, 6, 0, false, {0}, {}),
                  cut(2, false, 5, 4, 5, 10, 5, 0, true, {1}, {})};
  s.sheet.stages = 2;
  s.sheet.cut_count = 3;
  s.sheet.cut_length = 10 + 4 + 6;
  return s;
}

TEST(CutChecker, FindsTheFaultsItLooksFor) {
  EXPECT_EQ(joined(cut_faults(small_sheet().request, small_sheet().sheet)), "");
  struct Case {
    const char* name;
    void (*spoil)(SmallSheet&);
    const char* fault;  // the start of one fault it must find
  };
  const Case cases[] = {
      {"a rip through a piece",
       [](SmallSheet& s) { s.sheet.cuts[0].at = s.sheet.cuts[0].x0 = s.sheet.cuts[0].x1 = 3; },
       "cut 0: passes through a piece"},
      {"a crosscut short of its strip", [](SmallSheet& s) { s.sheet.cuts[1].x1 = 3; },
       "cut 1: does not span its strip"},
      {"a fourth stage where two are allowed", [](SmallSheet& s) { s.sheet.cuts[1].stage = 4; },
       "cut 1: past the stage limit"},
      {"stages alternating wrongly",
       [](SmallSheet& s) {
         s.sheet.cuts[1].stage = 3;
         s.request.stages = 3;
       },
       "cut 1: runs the other stages' way"},
      {"a piece left in its waste",
       [](SmallSheet& s) {
         s.sheet.cuts.pop_back();
         s.sheet.cut_count = 2;
         s.sheet.cut_length = 14;
         s.sheet.cuts[0].rest = {1};
       },
       "piece 1 is not cut free of its waste"},
      {"the wrong pieces listed",
       [](SmallSheet& s) {
         s.sheet.cuts[0].pieces = {0, 1};
       },
       "cut 0: its pieces are not what it takes off"},
      {"a cut miscounted", [](SmallSheet& s) { s.sheet.cut_count = 4; }, "cutCount says 4"},
      {"the length without a cut", [](SmallSheet& s) { s.sheet.cut_length = 14; },
       "cutLength says"},
      {"the first rip across", [](SmallSheet& s) { s.request.first_cut = FirstCut::width; },
       "cut 0: first stage along"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SmallSheet s = small_sheet();
    c.spoil(s);
    const std::string faults = joined(cut_faults(s.request, s.sheet));
    EXPECT_NE(faults.find(c.fault), std::string::npos) << faults;
  }
}

SheetLayoutRequest random_request(std::mt19937& rng) {
  auto eighths = [&](int lo, int hi) {
    return std::uniform_int_distribution<int>(lo * 8, hi * 8)(rng) / 8.0;
  };
  SheetLayoutRequest r;
  r.cuts = CutStyle::guillotine;
  r.spacing = std::uniform_int_distribution<int>(0, 3)(rng) / 8.0;
  r.margin = std::uniform_int_distribution<int>(0, 2)(rng) / 4.0;
  r.time_limit_ms = 30;
  r.sheets.push_back({eighths(40, 60), eighths(80, 120), std::nullopt});
  if (rng() % 3 == 0) r.sheets.insert(r.sheets.begin(), {eighths(20, 40), eighths(20, 60), 1u});
  const int kinds = std::uniform_int_distribution<int>(1, 10)(rng);
  for (int k = 0; k < kinds; ++k) {
    // Some kinds alike in one size, so strips repeat.
    const double width = rng() % 4 == 0 ? 12 : eighths(1, 38);
    r.pieces.push_back({"p" + std::to_string(k), width, eighths(1, 78),
                        static_cast<std::uint32_t>(std::uniform_int_distribution<int>(1, 8)(rng)),
                        rng() % 3 == 0});
  }
  return r;
}

TEST(SheetCuts, RandomRequestsInEveryStageLimitGiveCutListsThatTakeTheSheetsApart) {
  std::mt19937 rng(39);
  for (const std::uint32_t stages : {2u, 3u, 0u}) {
    for (const FirstCut first : {FirstCut::length, FirstCut::width, FirstCut::either}) {
      for (const bool rotation : {false, true}) {
        for (int round = 0; round < 5; ++round) {
          SheetLayoutRequest request = random_request(rng);
          request.stages = stages;
          request.first_cut = first;
          request.rotation = rotation;
          SCOPED_TRACE(testing::Message()
                       << "stages " << stages << ", first cut " << static_cast<int>(first)
                       << ", rotation " << rotation << ", round " << round);
          checked(request);
        }
      }
    }
  }
}

TEST(SheetCuts, FreeCutsAnswerNoCuts) {
  std::mt19937 rng(7);
  SheetLayoutRequest request = random_request(rng);
  request.cuts = CutStyle::free;
  request.stages = 2;
  const SheetLayout layout = checked(request);
  for (const LaidOutSheet& sheet : layout.sheets) {
    EXPECT_TRUE(sheet.cuts.empty());
    EXPECT_EQ(sheet.cut_count, 0u);
  }
}

// A kitchen's carcass parts for a panel saw ripping along the length; doors keep their grain.
TEST(SheetCuts, AKitchenForAPanelSawInTwoAndThreeStages) {
  SheetLayoutRequest request;
  request.sheets = {{49, 97, std::nullopt}};
  request.pieces = {
      {"base side", 23.25, 34.5, 12, false}, {"base bottom", 23.25, 34.5, 6, false},
      {"wall side", 11.25, 30, 10, false},   {"wall top", 11.25, 28.5, 10, false},
      {"tall side", 23.25, 84, 2, false},    {"shelf", 22.5, 33.75, 8, false},
      {"back", 34.5, 30, 5, false},          {"stretcher", 4, 34.5, 12, false},
      {"door", 17.875, 30.125, 12, true},    {"drawer front", 29.875, 7.125, 6, true},
      {"toe kick", 4.5, 94, 2, false},       {"drawer side", 4.75, 21, 12, false},
  };
  request.spacing = 0.125;
  request.margin = 0.5;
  request.cuts = CutStyle::guillotine;
  request.rotation = true;
  request.first_cut = FirstCut::length;
  request.time_limit_ms = 300;
  for (const std::uint32_t stages : {2u, 3u}) {
    SCOPED_TRACE(testing::Message() << stages << " stages");
    request.stages = stages;
    const SheetLayout layout = checked(request);
    // Twelve alike sides are cut as repeated strips, not one by one.
    bool repeats = false;
    for (const LaidOutSheet& sheet : layout.sheets) {
      EXPECT_LE(sheet.stages, stages);
      for (const SheetCut& cut : sheet.cuts) repeats = repeats || cut.repeat > 1;
    }
    EXPECT_TRUE(repeats);
  }
}

TEST(SheetCuts, BoardJobsOfHundredsOfPiecesInThreeStages) {
  for (const std::uint64_t seed : {3u, 4u}) {
    SheetLayoutRequest request = testing_layout::real_board_job(seed, seed % 2 == 0);
    request.cuts = CutStyle::guillotine;
    request.stages = 3;
    request.first_cut = seed % 2 == 0 ? FirstCut::either : FirstCut::length;
    request.time_limit_ms = 200;
    SCOPED_TRACE(testing::Message() << "job " << seed);
    checked(request);
  }
}

}  // namespace
}  // namespace kerfwise
