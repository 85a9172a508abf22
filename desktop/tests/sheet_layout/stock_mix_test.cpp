// Several stock sizes with prices: the mix the engine picks against the cheapest one found by
// trying every way of putting the pieces on sheets. The cases are strips as long as every
// sheet and never turned, so a sheet holds a set of pieces exactly when their widths fit its
// width, and the search over sets is the whole truth.
#include "core/sheet_layout/stock_mix.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <vector>

#include "core/commands/command_table.h"
#include "core/sheet_layout/lay_out_sheets.h"
#include "fake_platform.h"
#include "sheet_layout/layout_checker.h"

namespace kerfwise {
namespace {

constexpr double kStripLength = 96;

struct Strips {
  std::vector<double> widths;     // the pieces
  std::vector<StockSheet> stock;  // all kStripLength long
  bool priced = true;
};

double stock_cost(const Strips& c, std::size_t s) {
  return c.priced ? *c.stock[s].price : c.stock[s].width * c.stock[s].length;
}

// The least cost of any assignment of the pieces to sheets: each piece, widest first, goes on
// a sheet already started or starts one of any stock left.
double cheapest(const Strips& c) {
  std::vector<double> widths = c.widths;
  std::sort(widths.rbegin(), widths.rend());
  struct Open {
    std::size_t stock;
    double room;
  };
  std::vector<Open> open;
  std::vector<std::uint32_t> used(c.stock.size(), 0);
  double best = std::numeric_limits<double>::infinity();
  auto search = [&](auto& self, std::size_t i, double cost) -> void {
    if (cost >= best) return;
    if (i == widths.size()) {
      best = cost;
      return;
    }
    // By position: starting a sheet deeper down may move the others.
    for (std::size_t k = 0; k < open.size(); ++k) {
      if (open[k].room < widths[i]) continue;
      open[k].room -= widths[i];
      self(self, i + 1, cost);
      open[k].room += widths[i];
    }
    for (std::size_t s = 0; s < c.stock.size(); ++s) {
      if (c.stock[s].quantity && used[s] == *c.stock[s].quantity) continue;
      if (c.stock[s].width < widths[i]) continue;
      ++used[s];
      open.push_back({s, c.stock[s].width - widths[i]});
      self(self, i + 1, cost + stock_cost(c, s));
      open.pop_back();
      --used[s];
    }
  };
  search(search, 0, 0);
  return best;
}

std::string describe(const Strips& c) {
  std::string text = "pieces";
  for (const double w : c.widths) text += " " + std::to_string(w);
  text += "; stock";
  for (const StockSheet& s : c.stock) {
    text += " " + std::to_string(s.width) + (c.priced ? " at " + std::to_string(*s.price) : "");
    if (s.quantity) text += " (" + std::to_string(*s.quantity) + " only)";
  }
  return text;
}

SheetLayoutRequest request_for(const Strips& c) {
  SheetLayoutRequest request;
  request.sheets = c.stock;
  if (!c.priced) {
    for (StockSheet& sheet : request.sheets) sheet.price.reset();
  }
  for (std::size_t i = 0; i < c.widths.size(); ++i) {
    request.pieces.push_back({"p" + std::to_string(i + 1), c.widths[i], kStripLength, 1, true});
  }
  request.rotation = false;
  return request;
}

StockSheet stock(double width, double price, std::optional<std::uint32_t> quantity = {}) {
  StockSheet sheet;
  sheet.width = width;
  sheet.length = kStripLength;
  sheet.quantity = quantity;
  sheet.price = price;
  return sheet;
}

// Small cases drawn from a fixed seed: two or three sizes at prices near or off their area's
// share, sometimes an offcut or two at no cost or a little. The mix is searched, not proven:
// of ten times as many drawn, 1 or 2 in 100 cost a little more than the cheapest.
std::vector<Strips> drawn_cases() {
  std::mt19937 random(40);
  auto between = [&](int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random);
  };
  std::vector<Strips> cases;
  for (int n = 0; n < 60; ++n) {
    Strips c;
    c.priced = n % 4 != 3;
    const int pieces = between(2, 7);
    for (int i = 0; i < pieces; ++i) c.widths.push_back(between(4, 40));
    c.stock.push_back(stock(60, between(48, 80)));
    const int sizes = between(1, 2);
    for (int i = 0; i < sizes; ++i) {
      const int width = between(20, 50);
      c.stock.push_back(stock(width, std::round(width * between(70, 130) / 100.0)));
    }
    if (c.priced && between(0, 2) == 0) {
      c.stock.push_back(stock(between(10, 40), between(0, 3) == 0 ? 5 : 0,
                              static_cast<std::uint32_t>(between(1, 2))));
    }
    cases.push_back(std::move(c));
  }
  return cases;
}

TEST(StockMix, CostsWhatTheCheapestAssignmentCosts) {
  std::vector<Strips> cases = {
      // One large sheet is cheaper than two small ones, two small cheaper than a large for
      // little.
      {{30, 30, 30}, {stock(96, 100), stock(48, 60)}},
      {{20, 20}, {stock(96, 100), stock(48, 60)}},
      // Three large and one small beat every one-size layout.
      {{50, 50, 50, 50, 50, 50, 20}, {stock(100, 100), stock(25, 30)}},
      // The offcut costs nothing; the large sheet only holds what it does not.
      {{30, 25, 20}, {stock(60, 50), stock(30, 0, 1)}},
      // Without prices: the least area.
      {{30, 30, 30}, {stock(96, 0), stock(48, 0)}, false},
      {{40, 40, 10}, {stock(60, 0), stock(45, 0)}, false},
  };
  for (Strips& c : drawn_cases()) cases.push_back(std::move(c));
  for (std::size_t n = 0; n < cases.size(); ++n) {
    const Strips& c = cases[n];
    SCOPED_TRACE("case " + std::to_string(n));
    const SheetLayoutRequest request = request_for(c);
    const Expected<SheetLayout> layout = lay_out_sheets_with_work(request, 400000, 1);
    ASSERT_TRUE(layout) << layout.error();
    EXPECT_EQ(testing_layout::layout_faults(request, *layout), std::vector<std::string>{});
    EXPECT_DOUBLE_EQ(layout_cost(request, *layout), cheapest(c)) << describe(c);
  }
}

TEST(StockMix, OneSizeWithAPriceLaysOutAsWithout) {
  SheetLayoutRequest request = request_for({{30, 30, 30, 50, 12}, {stock(60, 0)}, false});
  request.pieces.push_back({"wide", 20, 40, 3, false});
  request.rotation = true;
  const Expected<SheetLayout> plain = lay_out_sheets_with_work(request, 400000, 1);
  request.sheets[0].price = 75;
  const Expected<SheetLayout> priced = lay_out_sheets_with_work(request, 400000, 1);
  ASSERT_TRUE(plain && priced);
  ASSERT_EQ(plain->sheets.size(), priced->sheets.size());
  for (std::size_t s = 0; s < plain->sheets.size(); ++s) {
    ASSERT_EQ(plain->sheets[s].placements.size(), priced->sheets[s].placements.size());
    for (std::size_t p = 0; p < plain->sheets[s].placements.size(); ++p) {
      EXPECT_EQ(plain->sheets[s].placements[p].piece, priced->sheets[s].placements[p].piece);
      EXPECT_EQ(plain->sheets[s].placements[p].x, priced->sheets[s].placements[p].x);
      EXPECT_EQ(plain->sheets[s].placements[p].y, priced->sheets[s].placements[p].y);
    }
  }
}

// Through the command: the prices in the request's JSON pick the sizes, and each sheet names
// the stock it is cut from. Five 40-wide strips: five 60-wide sheets at 100 cost 500, five
// 45-wide ones at 70 cost 350, three 90-wide ones at 120 cost 360; two of those and one 45-wide
// sheet cost 310.
TEST(StockMix, TheCommandTakesPricesAndAnswersEachSheetsStock) {
  const nlohmann::json request = {
      {"sheets",
       {{{"width", 60}, {"length", 96}, {"price", 100}},
        {{"width", 90}, {"length", 96}, {"price", 120}},
        {{"width", 45}, {"length", 96}, {"price", 70}}}},
      {"pieces",
       {{{"id", "strip"}, {"width", 40}, {"length", 96}, {"quantity", 5}, {"grain", true}}}},
      {"spacing", 0},
      {"margin", 0},
      {"cuts", "free"},
      {"timeLimitMs", 200}};
  FakePlatform platform;
  const CommandAnswer answer = invoke_command("lay_out_sheets", request.dump(), platform);
  ASSERT_EQ(answer.kind, CommandAnswer::Kind::ok) << answer.error;
  std::vector<std::size_t> stock;
  for (const auto& sheet : answer.result["sheets"]) stock.push_back(sheet["stock"]);
  EXPECT_EQ(stock, (std::vector<std::size_t>{1, 1, 2}));
}

}  // namespace
}  // namespace kerfwise
