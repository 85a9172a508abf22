#include "core/sheet_layout/lay_out_sheets.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <numeric>
#include <string_view>
#include <tuple>
#include <unordered_map>

#include "core/sheet_layout/construct.h"
#include "core/sheet_layout/cut_tree.h"
#include "core/sheet_layout/length_scale.h"
#include "core/sheet_layout/solve_bins.h"
#include "core/sheet_layout/stock_mix.h"

namespace kerfwise {

namespace {

using packing::Effort;
using packing::Length;

// Gives the shortest text that reads back as the same double, whatever the locale; 64 characters
// are ample for that form.
std::string number_text(double value) {
  char buffer[64];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
  return std::string(buffer, end);
}

std::string size_text(double width, double length) {
  return number_text(width) + " × " + number_text(length);
}

std::optional<std::string> request_fault(const SheetLayoutRequest& r) {
  auto positive = [](double v) { return std::isfinite(v) && v > 0; };
  if (r.sheets.empty()) return "no sheets: give at least one stock sheet";
  for (std::size_t i = 0; i < r.sheets.size(); ++i) {
    const StockSheet& s = r.sheets[i];
    const std::string name = "sheet " + std::to_string(i + 1);
    if (!positive(s.width))
      return name + ": width must be greater than 0, found " + number_text(s.width);
    if (!positive(s.length)) {
      return name + ": length must be greater than 0, found " + number_text(s.length);
    }
    if (s.quantity && *s.quantity == 0) return name + ": quantity must be at least 1, found 0";
    if (!std::isfinite(s.width * s.length)) {
      return name + ": " + size_text(s.width, s.length) + " is too large to take its area";
    }
  }
  std::unordered_map<std::string_view, std::size_t> ids;
  std::uint64_t total = 0;
  for (const SheetPiece& p : r.pieces) {
    const std::string name = "piece `" + p.id + "`";
    if (!positive(p.width))
      return name + ": width must be greater than 0, found " + number_text(p.width);
    if (!positive(p.length)) {
      return name + ": length must be greater than 0, found " + number_text(p.length);
    }
    if (p.quantity == 0) return name + ": quantity must be at least 1, found 0";
    if (!std::isfinite(p.width * p.length)) {
      return name + ": " + size_text(p.width, p.length) + " is too large to take its area";
    }
    // Placements name their piece by id: two pieces of one id could be told apart only by size.
    const auto [seen, fresh] = ids.emplace(p.id, ids.size());
    if (!fresh) {
      return "pieces " + std::to_string(seen->second + 1) + " and " +
             std::to_string(ids.size() + 1) + " share the id `" + p.id +
             "`: give every piece its own";
    }
    total += p.quantity;
  }
  if (total > kMaxSheetPieces) {
    return "too many pieces: " + std::to_string(total) + " in all, the most is " +
           std::to_string(kMaxSheetPieces);
  }
  if (!std::isfinite(r.spacing) || r.spacing < 0) {
    return "spacing must be 0 or more, found " + number_text(r.spacing);
  }
  if (!std::isfinite(r.margin) || r.margin < 0) {
    return "margin must be 0 or more, found " + number_text(r.margin);
  }
  if (r.stages != 0 && r.stages != 2 && r.stages != 3) {
    return "stages must be 2, 3 or 0 (no limit), found " + std::to_string(r.stages);
  }
  return std::nullopt;
}

// The request in whole units: every stock's usable size grown by the spacing, every piece
// grown by the spacing, so pieces that touch there keep the spacing in the shop's lengths.
struct Units {
  packing::LengthScale scale;
  Length margin;
  Length spacing;
  // Same order and count as the request's sheets, so one index serves both.
  std::vector<packing::BinSize> stock;  // usable, grown by the spacing; may be empty
  std::vector<packing::Item> pieces;    // one per request piece, grown by the spacing
};

// Sheets round down while pieces, spacing and margin round up, so rounding can waste a little
// space but not squeeze pieces closer than asked. The spacing is added once to the usable size
// because the last piece in a row needs none after it: with 100 usable and a spacing of 3, pieces
// of 50 and 47 become 53 + 50 = 103, which exactly fills 100 + 3.
Units to_units(const SheetLayoutRequest& r) {
  std::vector<double> lengths{r.spacing, r.margin};
  for (const StockSheet& s : r.sheets) lengths.insert(lengths.end(), {s.width, s.length});
  for (const SheetPiece& p : r.pieces) lengths.insert(lengths.end(), {p.width, p.length});
  Units u{packing::LengthScale::for_lengths(lengths), 0, 0, {}, {}};
  u.margin = u.scale.up(r.margin);
  u.spacing = u.scale.up(r.spacing);
  for (const StockSheet& s : r.sheets) {
    const Length w = u.scale.down(s.width) - 2 * u.margin;
    const Length h = u.scale.down(s.length) - 2 * u.margin;
    // Tested before the spacing is added; otherwise a size of -2 with a spacing of 5 would pass
    // for 3 usable units. The empty entry keeps the indices in step with the request.
    if (w <= 0 || h <= 0) {
      u.stock.push_back({0, 0});
    } else {
      u.stock.push_back({w + u.spacing, h + u.spacing});
    }
  }
  for (const SheetPiece& p : r.pieces) {
    // A length that rounds to 0 units still takes up 1, so no piece has an empty area. A piece
    // with a grain keeps its direction even when the request allows rotation.
    u.pieces.push_back({std::max<Length>(1, u.scale.up(p.width)) + u.spacing,
                        std::max<Length>(1, u.scale.up(p.length)) + u.spacing,
                        r.rotation && !p.grain});
  }
  return u;
}

// Tells whether the item fits the bin when it is alone there; both sizes already include the
// spacing.
bool fits(const packing::Item& item, const packing::BinSize& bin) {
  return (item.w <= bin.w && item.h <= bin.h) ||
         (item.turnable && item.h <= bin.w && item.w <= bin.h);
}

// Finds the first piece that fits no stock, limited or not. Stock without usable space is 0 by 0
// here and holds nothing, as pieces are at least 1 unit each way.
std::optional<std::string> oversized_piece(const SheetLayoutRequest& r, const Units& u) {
  for (std::size_t i = 0; i < r.pieces.size(); ++i) {
    const bool somewhere = std::any_of(u.stock.begin(), u.stock.end(),
                                       [&](const auto& bin) { return fits(u.pieces[i], bin); });
    if (somewhere) continue;
    // Name the roomiest stock's usable size.
    std::size_t roomiest = 0;
    for (std::size_t s = 1; s < r.sheets.size(); ++s) {
      // Compares the full sheet areas in the request's lengths; on a tie the earlier sheet is
      // named.
      if (r.sheets[s].width * r.sheets[s].length >
          r.sheets[roomiest].width * r.sheets[roomiest].length) {
        roomiest = s;
      }
    }
    // The message uses the request's own numbers rather than the scaled ones, with the usable size
    // held at 0 when the margins take up the whole sheet.
    const SheetPiece& p = r.pieces[i];
    const StockSheet& s = r.sheets[roomiest];
    return "piece `" + p.id + "` (" + size_text(p.width, p.length) +
           ") is larger than every sheet less its margin (" +
           size_text(std::max(0.0, s.width - 2 * r.margin),
                     std::max(0.0, s.length - 2 * r.margin)) +
           ")";
  }
  return std::nullopt;
}

// One sheet of a stock with the pieces on it, in whole units.
struct PlannedSheet {
  std::size_t stock;
  std::vector<std::pair<std::size_t, packing::Spot>> spots;  // request piece, spot in units
  std::optional<packing::CutTree> cuts;                      // guillotine only
};

packing::FirstStage first_stage(FirstCut first) {
  switch (first) {
    case FirstCut::length:
      return packing::FirstStage::x_lines;  // x = const runs along the length
    case FirstCut::width:
      return packing::FirstStage::y_lines;
    case FirstCut::either:
      break;
  }
  return packing::FirstStage::either;
}

struct Planner {
  const SheetLayoutRequest& request;
  const Units& units;
  std::uint64_t work;
  std::chrono::steady_clock::time_point deadline;
  unsigned workers;

  packing::PackProblem problem_for(std::size_t stock,
                                   const std::vector<std::size_t>& copies) const {
    packing::PackProblem problem;
    problem.bin = units.stock[stock];
    problem.cuts =
        request.cuts == CutStyle::guillotine ? packing::Cuts::guillotine : packing::Cuts::free;
    problem.stages = static_cast<int>(request.stages);
    problem.first = first_stage(request.first_cut);
    for (const std::size_t piece : copies) problem.items.push_back(units.pieces[piece]);
    return problem;
  }

  // Sheets of one unlimited stock for `copies` (request piece per copy).
  std::vector<PlannedSheet> pack_unlimited(std::size_t stock,
                                           const std::vector<std::size_t>& copies,
                                           std::uint64_t share) const {
    const packing::PackProblem problem = problem_for(stock, copies);
    const packing::Packing packing = packing::solve_bins(problem, {share, deadline, workers});
    std::vector<PlannedSheet> sheets;
    for (const packing::BinSpots& bin : packing.bins) {
      PlannedSheet sheet{stock, {}, {}};
      for (const packing::Spot& s : bin) sheet.spots.emplace_back(copies[s.item], s);
      sheets.push_back(std::move(sheet));
    }
    return sheets;
  }

  // The copies spread over unlimited stock, each on the first that holds it; nullopt when one
  // fits no unlimited stock.
  std::optional<std::vector<PlannedSheet>> on_unlimited(const std::vector<std::size_t>& copies,
                                                        std::uint64_t share) const {
    std::vector<std::vector<std::size_t>> groups(request.sheets.size());
    for (const std::size_t piece : copies) {
      bool placed = false;
      for (std::size_t s = 0; s < request.sheets.size() && !placed; ++s) {
        // Limited stock is passed over, and the order of the request's sheets decides which of
        // several fitting stocks takes the piece.
        if (request.sheets[s].quantity || !fits(units.pieces[piece], units.stock[s])) continue;
        groups[s].push_back(piece);
        placed = true;
      }
      if (!placed) return std::nullopt;
    }
    // The work is split evenly over the stocks that received pieces: a share of 900 over three
    // such stocks gives 300 each.
    const auto used =
        std::count_if(groups.begin(), groups.end(), [](const auto& g) { return !g.empty(); });
    std::vector<PlannedSheet> sheets;
    for (std::size_t s = 0; s < groups.size(); ++s) {
      if (groups[s].empty()) continue;
      for (PlannedSheet& sheet :
           pack_unlimited(s, groups[s], share / std::max<std::uint64_t>(1, used))) {
        sheets.push_back(std::move(sheet));
      }
    }
    return sheets;
  }

  // Fills the sheets of each limited stock in turn with as much of `copies` by area as a few
  // quick packings find, all sheets of a stock in one packing; the copies placed leave
  // `copies`. Past the effort, the shelf packing alone, which takes time in proportion to the
  // copies, so many offcuts or a large quantity cost no more than a few packings.
  std::vector<PlannedSheet> fill_limited(std::vector<std::size_t>& copies, Effort& effort) const {
    std::vector<PlannedSheet> sheets;
    for (std::size_t s = 0; s < request.sheets.size() && !copies.empty(); ++s) {
      if (!request.sheets[s].quantity || units.stock[s].w == 0) continue;
      // Only the copies this stock can hold take part: an offcut too small for every piece
      // costs one look at each.
      std::vector<std::size_t> fitting;
      for (const std::size_t piece : copies) {
        if (fits(units.pieces[piece], units.stock[s])) fitting.push_back(piece);
      }
      if (fitting.empty()) continue;
      const packing::PackProblem problem = problem_for(s, fitting);
      const std::size_t most = *request.sheets[s].quantity;
      auto placed_area = [&](const packing::Packing& p) {
        Length area = 0;
        for (const packing::BinSpots& bin : p.bins) {
          for (const packing::Spot& spot : bin) area += problem.items[spot.item].area();
        }
        return area;
      };
      // The fullest, then the one on fewer sheets.
      packing::Packing best = packing::shelf_packing(problem, most);
      Length best_area = placed_area(best);
      bool out = false;
      for (const std::vector<int>& order : packing::decreasing_orders(problem)) {
        for (const packing::Rule& rule : packing::rules_for(problem)) {
          packing::Packing packing;
          std::vector<int> left;
          out = out || !packing::construct(problem, order, rule, packing::BinChoice::first_fit,
                                           effort, packing, most, &left);
          if (out) break;
          const Length area = placed_area(packing);
          if (area > best_area || (area == best_area && packing.bins.size() < best.bins.size())) {
            best = std::move(packing);
            best_area = area;
          }
        }
        if (out) break;
      }
      std::vector<bool> taken(fitting.size(), false);
      for (const packing::BinSpots& bin : best.bins) {
        PlannedSheet sheet{s, {}, {}};
        for (const packing::Spot& spot : bin) {
          sheet.spots.emplace_back(fitting[spot.item], spot);
          taken[spot.item] = true;
        }
        if (!sheet.spots.empty()) sheets.push_back(std::move(sheet));
      }
      // What is left keeps its order: fitting copies are a subsequence of `copies`.
      std::vector<std::size_t> left;
      std::size_t f = 0;
      for (const std::size_t piece : copies) {
        if (f < fitting.size() && fitting[f] == piece) {
          if (!taken[f]) left.push_back(piece);
          ++f;
        } else {
          left.push_back(piece);
        }
      }
      copies = std::move(left);
    }
    return sheets;
  }

  Expected<std::vector<PlannedSheet>> plan(const std::vector<std::size_t>& copies) const {
    const bool any_limited =
        std::any_of(request.sheets.begin(), request.sheets.end(),
                    [](const StockSheet& s) { return s.quantity.has_value(); });
    if (!any_limited) {
      std::optional<std::vector<PlannedSheet>> all = on_unlimited(copies, work);
      // The request's sizes were checked against the stock before planning, so this names a
      // fault of the engine rather than of the request.
      if (!all) return fail("a piece fits none of the unlimited sheets after all");
      return std::move(*all);
    }

    std::optional<std::vector<PlannedSheet>> plain = on_unlimited(copies, work / 2);
    // Offcuts first, each filled as full as it goes, then the rest on unlimited stock.
    std::vector<std::size_t> left = copies;
    Effort filling{0, work / 8, deadline};
    std::vector<PlannedSheet> offcuts_first = fill_limited(left, filling);
    std::optional<std::vector<PlannedSheet>> rest =
        left.empty() ? std::vector<PlannedSheet>{} : on_unlimited(left, work / 2 - work / 8);
    if (!rest) {
      if (plain) return std::move(*plain);
      return fail("the stock runs out: " + std::to_string(left.size()) +
                  " pieces do not fit on the sheets given");
    }
    for (PlannedSheet& sheet : *rest) offcuts_first.push_back(std::move(sheet));
    if (plain && !request.limited_first && plain->size() < offcuts_first.size()) {
      return std::move(*plain);
    }
    return offcuts_first;
  }
};

// One sheet's pieces as a problem of their own, spot k being item k.
std::pair<packing::PackProblem, packing::BinSpots> sheet_problem(const Planner& planner,
                                                                 const PlannedSheet& sheet) {
  std::vector<std::size_t> pieces;
  for (const auto& [piece, spot] : sheet.spots) pieces.push_back(piece);
  std::pair<packing::PackProblem, packing::BinSpots> out{planner.problem_for(sheet.stock, pieces),
                                                         {}};
  for (std::size_t k = 0; k < sheet.spots.size(); ++k) {
    packing::Spot spot = sheet.spots[k].second;
    spot.item = static_cast<int>(k);
    out.second.push_back(spot);
  }
  return out;
}

// The fewest cuts, then the fewest turns of the panel, then the shortest cutting.
bool fewer_cuts(const packing::CutTree& a, const packing::CutTree& b) {
  return std::tuple(a.cut_count, a.stages, a.cut_length) <
         std::tuple(b.cut_count, b.stages, b.cut_length);
}

// The best cut tree of some spots in the directions the problem allows, the spots moved as
// the tree has them.
void best_tree(const packing::PackProblem& problem, const packing::BinSpots& spots, Length spacing,
               std::optional<packing::CutTree>& best, packing::BinSpots& best_spots) {
  for (const bool x_first : {true, false}) {
    if (problem.first == (x_first ? packing::FirstStage::y_lines : packing::FirstStage::x_lines)) {
      continue;
    }
    packing::BinSpots moved = spots;
    std::optional<packing::CutTree> tree =
        packing::cut_tree(problem, moved, spacing, problem.stages, x_first);
    if (tree && (!best || fewer_cuts(*tree, *best))) {
      best = std::move(tree);
      best_spots = std::move(moved);
    }
  }
}

// The sheet's cut tree with the fewest cuts: of its own spots and, while `effort` lasts, of
// the same pieces laid out on the sheet again by each order and rule, so that alike pieces
// come out of alike strips cut in a row. False when there is none.
bool find_cuts(const Planner& planner, PlannedSheet& sheet, Effort& effort) {
  auto [problem, spots] = sheet_problem(planner, sheet);
  std::optional<packing::CutTree> best;
  packing::BinSpots best_spots;
  best_tree(problem, spots, planner.units.spacing, best, best_spots);
  for (const std::vector<int>& order : packing::decreasing_orders(problem)) {
    for (const packing::Rule& rule : packing::rules_for(problem)) {
      if (!best || effort.over()) break;
      packing::Packing again;
      std::vector<int> left;
      if (!packing::construct(problem, order, rule, packing::BinChoice::first_fit, effort, again, 1,
                              &left) ||
          !left.empty() || again.bins.size() != 1) {
        continue;
      }
      packing::BinSpots by_item(spots.size());
      for (const packing::Spot& s : again.bins[0]) by_item[static_cast<std::size_t>(s.item)] = s;
      best_tree(problem, by_item, planner.units.spacing, best, best_spots);
    }
  }
  if (!best) return false;
  for (std::size_t k = 0; k < sheet.spots.size(); ++k) sheet.spots[k].second = best_spots[k];
  sheet.cuts = std::move(best);
  return true;
}

// Every sheet with its cut tree. A sheet the search left with none (it never should) is laid
// out again by shelves, which always have one.
std::vector<PlannedSheet> with_cuts(const Planner& planner, std::vector<PlannedSheet> sheets,
                                    Effort effort) {
  std::vector<PlannedSheet> out;
  for (PlannedSheet& sheet : sheets) {
    if (find_cuts(planner, sheet, effort)) {
      out.push_back(std::move(sheet));
      continue;
    }
    auto [problem, spots] = sheet_problem(planner, sheet);
    if (problem.first == packing::FirstStage::either) problem.first = packing::FirstStage::y_lines;
    for (const packing::BinSpots& bin : packing::shelf_packing(problem).bins) {
      PlannedSheet shelves{sheet.stock, {}, {}};
      for (const packing::Spot& spot : bin) {
        shelves.spots.emplace_back(sheet.spots[static_cast<std::size_t>(spot.item)].first, spot);
      }
      if (find_cuts(planner, shelves, effort)) out.push_back(std::move(shelves));
    }
  }
  return out;
}

// The cuts in the request's units, the trims of the margin first.
void add_cuts(const SheetLayoutRequest& r, const Units& u, const packing::CutTree& tree,
              const std::vector<std::size_t>& placement_of, LaidOutSheet& sheet) {
  const double W = sheet.width;
  const double L = sheet.length;
  const double m = r.margin;
  const bool x_first = tree.cuts.empty()
                           ? r.first_cut != FirstCut::width
                           : (tree.cuts.front().stage % 2 == 1) == tree.cuts.front().x_line;
  std::size_t trims = 0;
  if (u.margin > 0) {
    // The kerf lies in the margin, against the part kept, or fills a margin narrower than it.
    const double at = std::max(0.0, m - r.spacing);
    auto trim = [&](bool along_length, double x0, double y0, double x1, double y1, double length) {
      SheetCut cut;
      cut.stage = 0;
      cut.along_length = along_length;
      cut.at = at;
      cut.x0 = x0;
      cut.y0 = y0;
      cut.x1 = x1;
      cut.y1 = y1;
      sheet.cuts.push_back(cut);
      sheet.cut_length += length;
    };
    for (const bool along_length : {x_first, !x_first}) {
      if (along_length) {
        const double y0 = x_first ? 0 : m;
        const double y1 = x_first ? L : L - m;
        trim(true, at, y0, at, y1, y1 - y0);
        trim(true, W - at, y0, W - at, y1, y1 - y0);
      } else {
        const double x0 = x_first ? m : 0;
        const double x1 = x_first ? W - m : W;
        trim(false, x0, at, x1, at, x1 - x0);
        trim(false, x0, L - at, x1, L - at, x1 - x0);
      }
    }
    trims = sheet.cuts.size();
  }
  auto placements = [&](const std::vector<int>& spots) {
    std::vector<std::size_t> out;
    for (const int k : spots) out.push_back(placement_of[static_cast<std::size_t>(k)]);
    std::sort(out.begin(), out.end());
    return out;
  };
  for (const packing::UnitCut& c : tree.cuts) {
    SheetCut cut;
    cut.stage = static_cast<std::uint32_t>(c.stage);
    cut.along_length = c.x_line;
    cut.at = u.scale.back(c.at);
    const double line = u.scale.back(u.margin + c.start + c.at);
    const double from = u.scale.back(u.margin + c.from);
    const double to = u.scale.back(u.margin + c.to);
    cut.x0 = c.x_line ? line : from;
    cut.x1 = c.x_line ? line : to;
    cut.y0 = c.x_line ? from : line;
    cut.y1 = c.x_line ? to : line;
    cut.repeat = c.repeat;
    if (c.parent) cut.parent = *c.parent + trims;
    cut.in_rest = c.in_rest;
    cut.trim = c.trim;
    cut.times = c.times;
    cut.pieces = placements(c.spots);
    cut.rest = placements(c.rest);
    sheet.cut_length += static_cast<double>(c.times) * (to - from);
    sheet.cuts.push_back(std::move(cut));
  }
  sheet.stages = static_cast<std::uint32_t>(tree.stages);
  sheet.cut_count = trims + tree.cut_count;
}

SheetLayout to_layout(const SheetLayoutRequest& r, const Units& u,
                      const std::vector<PlannedSheet>& planned) {
  SheetLayout layout;
  for (const PlannedSheet& p : planned) {
    LaidOutSheet sheet;
    sheet.stock = p.stock;
    sheet.width = r.sheets[p.stock].width;
    sheet.length = r.sheets[p.stock].length;
    double area = 0;
    std::vector<std::size_t> order(p.spots.size());
    std::iota(order.begin(), order.end(), 0);
    for (const auto& [piece, spot] : p.spots) {
      const SheetPiece& source = r.pieces[piece];
      PiecePlacement placement;
      placement.piece = piece;
      placement.x = u.scale.back(u.margin + spot.x);
      placement.y = u.scale.back(u.margin + spot.y);
      placement.rotated = spot.turned;
      placement.width = spot.turned ? source.length : source.width;
      placement.length = spot.turned ? source.width : source.length;
      area += source.width * source.length;
      sheet.placements.push_back(placement);
    }
    // Along the length, then across, as the sheet is read.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t i, std::size_t j) {
      const PiecePlacement& a = sheet.placements[i];
      const PiecePlacement& b = sheet.placements[j];
      return a.y != b.y ? a.y < b.y : a.x < b.x;
    });
    std::vector<PiecePlacement> sorted;
    std::vector<std::size_t> placement_of(order.size());
    for (std::size_t k = 0; k < order.size(); ++k) {
      sorted.push_back(sheet.placements[order[k]]);
      placement_of[order[k]] = k;
    }
    sheet.placements = std::move(sorted);
    if (p.cuts) add_cuts(r, u, *p.cuts, placement_of, sheet);
    sheet.used_area_ratio = area / (sheet.width * sheet.length);
    layout.sheets.push_back(std::move(sheet));
  }
  return layout;
}

Expected<SheetLayout> lay_out(const SheetLayoutRequest& request, std::uint64_t work,
                              std::chrono::steady_clock::time_point deadline, unsigned workers) {
  if (auto fault = request_fault(request)) return fail(*fault);
  if (auto fault = stock_price_fault(request)) return fail(*fault);
  const Units units = to_units(request);
  if (auto fault = oversized_piece(request, units)) return fail(*fault);
  if (needs_stock_mix(request)) {
    return lay_out_stock_mix(request, [&](const SheetLayoutRequest& part, double share) {
      return lay_out(part, static_cast<std::uint64_t>(static_cast<double>(work) * share), deadline,
                     workers);
    });
  }

  std::vector<std::size_t> copies;
  for (std::size_t i = 0; i < request.pieces.size(); ++i) {
    copies.insert(copies.end(), request.pieces[i].quantity, i);
  }
  const Planner planner{request, units, work, deadline, workers};
  Expected<std::vector<PlannedSheet>> planned = planner.plan(copies);
  if (!planned) return fail(planned.error());
  // Fullest sheets first within each stock, so the emptiest sheet is the last of its kind.
  std::vector<PlannedSheet>& sheets = *planned;
  // Each guillotine sheet's cuts are looked for in the time the search left, with a sixteenth
  // of its work at most: the sheet count comes first.
  if (request.cuts == CutStyle::guillotine) {
    sheets = with_cuts(planner, std::move(sheets), {0, work / 16, deadline});
  }
  // A layout that lost a piece would send a short cut list to the saw: refuse it instead.
  std::size_t placed = 0;
  for (const PlannedSheet& sheet : sheets) placed += sheet.spots.size();
  if (placed != copies.size()) {
    return fail("the layout placed " + std::to_string(placed) + " of " +
                std::to_string(copies.size()) + " pieces; nothing was laid out");
  }
  auto used = [&](const PlannedSheet& s) {
    Length area = 0;
    for (const auto& [piece, spot] : s.spots) area += units.pieces[piece].area();
    return area;
  };
  for (auto run = sheets.begin(); run != sheets.end();) {
    const auto end = std::find_if(run, sheets.end(),
                                  [&](const PlannedSheet& s) { return s.stock != run->stock; });
    std::stable_sort(
        run, end, [&](const PlannedSheet& a, const PlannedSheet& b) { return used(a) > used(b); });
    run = end;
  }
  return to_layout(request, units, sheets);
}

}  // namespace

Expected<SheetLayout> lay_out_sheets(const SheetLayoutRequest& request) {
  // Taken before any checking or scaling, so that time counts towards the limit as well. The
  // steady clock is not disturbed by changes to the system time.
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(request.time_limit_ms);
  return lay_out(request, request.time_limit_ms * packing::kWorkPerMillisecond, deadline, 2);
}

Expected<SheetLayout> lay_out_sheets_with_work(const SheetLayoutRequest& request,
                                               std::uint64_t work, unsigned workers) {
  // With the deadline at the end of the clock's range, the time check in fill_one never cuts its
  // tries short.
  return lay_out(request, work, std::chrono::steady_clock::time_point::max(), workers);
}

}  // namespace kerfwise
