#include "core/sheet_layout/stock_mix.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numeric>

namespace kerfwise {

namespace {

std::string number_text(double value) {
  char buffer[64];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
  return std::string(buffer, end);
}

bool priced(const SheetLayoutRequest& r) {
  return !r.sheets.empty() && std::all_of(r.sheets.begin(), r.sheets.end(),
                                          [](const StockSheet& s) { return s.price.has_value(); });
}

double sheet_cost(const SheetLayoutRequest& r, std::size_t stock) {
  const StockSheet& s = r.sheets[stock];
  return s.price ? *s.price : s.width * s.length;
}

// How many copies of each request piece.
using Counts = std::vector<std::uint32_t>;

// A part of the mix: its stock (indices into the request's) and pieces.
struct Part {
  std::vector<std::size_t> stock;
  Counts counts;
  // For each limited stock of `stock`, how many sheets are left of it; empty: all of them.
  std::vector<std::uint32_t> left = {};
};

class Mixer {
 public:
  Mixer(const SheetLayoutRequest& request, const StockMixPart& lay_out_part)
      : r_(request), lay_out_part_(lay_out_part) {
    for (std::size_t s = 0; s < r_.sheets.size(); ++s) {
      (r_.sheets[s].quantity ? limited_ : unlimited_).push_back(s);
    }
    // Cheapest for its usable area first.
    std::stable_sort(unlimited_.begin(), unlimited_.end(), [&](std::size_t a, std::size_t b) {
      return sheet_cost(r_, a) / usable_area(a) < sheet_cost(r_, b) / usable_area(b);
    });
  }

  Expected<SheetLayout> run() {
    Counts all;
    for (const SheetPiece& p : r_.pieces) all.push_back(p.quantity);
    // A quarter of the effort for the first candidates, a quarter for sheet by sheet and half
    // for improving the best.
    const double candidates = static_cast<double>(unlimited_.size() * 2 + 1);
    const double share = 0.25 / candidates;
    std::optional<SheetLayout> best;
    std::optional<SheetLayout> best_limited;
    std::optional<std::string> first_failure;
    std::function<void(Expected<SheetLayout>)> consider = [&](Expected<SheetLayout> candidate) {
      if (!candidate) {
        if (!first_failure) first_failure = candidate.error();
        return;
      }
      // The best with limited stock is kept apart: improving its tail may make it the best.
      std::optional<SheetLayout>& kept = uses_limited(*candidate) ? best_limited : best;
      if (!kept || better(*candidate, *kept)) kept = std::move(*candidate);
    };
    // Offcuts first, with each unlimited size for the rest: the part's own layout keeps the
    // offcuts when that takes no more sheets.
    for (const std::size_t u : unlimited_) {
      std::vector<std::size_t> stock = limited_;
      stock.push_back(u);
      consider(lay_out({stock, all}, share));
      if (!limited_.empty()) consider(lay_out({{u}, all}, share));
    }
    if (unlimited_.empty()) consider(lay_out({limited_, all}, share));
    on_unlimited(all, 0.25, consider);
    if (best) improve_tail(*best);
    if (best_limited) {
      improve_tail(*best_limited);
      if (!best || !better(*best, *best_limited)) best = std::move(best_limited);
    }
    if (!best) return fail(first_failure.value_or("no stock holds the pieces"));
    order(*best);
    return std::move(*best);
  }

 private:
  double usable_area(std::size_t s) const {
    const StockSheet& sheet = r_.sheets[s];
    return std::max(1e-9, (sheet.width - 2 * r_.margin) * (sheet.length - 2 * r_.margin));
  }

  bool fits(std::size_t piece, std::size_t s) const {
    const SheetPiece& p = r_.pieces[piece];
    const double w = r_.sheets[s].width - 2 * r_.margin;
    const double h = r_.sheets[s].length - 2 * r_.margin;
    return (p.width <= w && p.length <= h) ||
           (r_.rotation && !p.grain && p.length <= w && p.width <= h);
  }

  double cost(const SheetLayout& layout) const { return layout_cost(r_, layout); }

  bool uses_limited(const SheetLayout& layout) const {
    return std::any_of(layout.sheets.begin(), layout.sheets.end(), [&](const LaidOutSheet& s) {
      return r_.sheets[s.stock].quantity.has_value();
    });
  }

  // Cheaper; at the same cost (within a cent's worth of rounding) more of the limited stock,
  // then fewer sheets.
  bool better(const SheetLayout& a, const SheetLayout& b) const {
    const double ca = cost(a);
    const double cb = cost(b);
    const double close = 1e-9 * std::max({1.0, std::abs(ca), std::abs(cb)});
    if (std::abs(ca - cb) > close) return ca < cb;
    const auto on_limited = [&](const SheetLayout& l) {
      return std::count_if(l.sheets.begin(), l.sheets.end(), [&](const LaidOutSheet& s) {
        return r_.sheets[s.stock].quantity.has_value();
      });
    };
    if (on_limited(a) != on_limited(b)) return on_limited(a) > on_limited(b);
    return a.sheets.size() < b.sheets.size();
  }

  // Lays one part out and answers its sheets in the request's own indices.
  Expected<SheetLayout> lay_out(const Part& part, double share) const {
    SheetLayoutRequest sub = r_;
    sub.limited_first = true;
    sub.sheets.clear();
    for (std::size_t k = 0; k < part.stock.size(); ++k) {
      sub.sheets.push_back(r_.sheets[part.stock[k]]);
      sub.sheets.back().price.reset();
      if (k < part.left.size() && sub.sheets.back().quantity) {
        sub.sheets.back().quantity = part.left[k];
      }
    }
    sub.pieces.clear();
    std::vector<std::size_t> source;
    for (std::size_t i = 0; i < part.counts.size(); ++i) {
      if (part.counts[i] == 0) continue;
      sub.pieces.push_back(r_.pieces[i]);
      sub.pieces.back().quantity = part.counts[i];
      source.push_back(i);
    }
    if (sub.pieces.empty()) return SheetLayout{};
    Expected<SheetLayout> laid = lay_out_part_(sub, share);
    if (!laid) return laid;
    for (LaidOutSheet& sheet : laid->sheets) {
      sheet.stock = part.stock[sheet.stock];
      for (PiecePlacement& placement : sheet.placements) placement.piece = source[placement.piece];
    }
    return laid;
  }

  // Each piece on the first unlimited size that holds it: size `first` (an index into the
  // unlimited sizes), then the others cheapest for their area first.
  Expected<SheetLayout> grouped(const Counts& all, std::size_t first, double share) const {
    std::vector<std::size_t> sizes = unlimited_;
    std::rotate(sizes.begin(), sizes.begin() + static_cast<std::ptrdiff_t>(first),
                sizes.begin() + static_cast<std::ptrdiff_t>(first) + 1);
    std::vector<Counts> groups(sizes.size(), Counts(all.size(), 0));
    for (std::size_t i = 0; i < all.size(); ++i) {
      for (std::size_t g = 0; g < sizes.size(); ++g) {
        if (!fits(i, sizes[g])) continue;
        groups[g][i] = all[i];
        break;
      }
    }
    SheetLayout layout;
    for (std::size_t g = 0; g < groups.size(); ++g) {
      Expected<SheetLayout> part = lay_out({{sizes[g]}, groups[g]}, share / groups.size());
      if (!part) return part;
      for (LaidOutSheet& sheet : part->sheets) layout.sheets.push_back(std::move(sheet));
    }
    return layout;
  }

  // The mixes of unlimited sizes tried for `counts` with `share` of the effort: each piece on
  // one size where it fits and on the cheapest for its area elsewhere, and sheet by sheet from each
  // size's fullest sheet first.
  template <class Consider>
  void on_unlimited(const Counts& counts, double share, Consider& consider) const {
    if (unlimited_.size() < 2) return;
    for (std::size_t first = 0; first < unlimited_.size(); ++first) {
      consider(grouped(counts, first, share / 2 / static_cast<double>(unlimited_.size())));
    }
    const double runs = static_cast<double>(unlimited_.size() + 1);
    const double each = share / 2 / runs / static_cast<double>(kGreedySheets * unlimited_.size());
    sheet_by_sheet(counts, each, std::nullopt, consider);
    for (const std::size_t u : unlimited_) sheet_by_sheet(counts, each, u, consider);
  }

  // Sheet by sheet, the size whose fullest sheet holds the most area for its cost (the first
  // of size `first` when given), while every step's rest, all on one size, is a candidate: a
  // few large sheets, then small ones.
  static constexpr std::size_t kGreedySheets = 8;
  template <class Consider>
  void sheet_by_sheet(const Counts& all, double share, std::optional<std::size_t> first,
                      Consider& consider) const {
    Counts left = all;
    SheetLayout taken;
    for (std::size_t step = 0; step < kGreedySheets; ++step) {
      std::optional<LaidOutSheet> pick;
      double pick_ratio = 0;
      for (const std::size_t u : unlimited_) {
        if (step == 0 && first && u != *first) continue;
        Expected<SheetLayout> rest = lay_out({{u}, left}, share);
        if (!rest || rest->sheets.empty()) continue;
        const auto fullest = std::max_element(rest->sheets.begin(), rest->sheets.end(),
                                              [](const LaidOutSheet& a, const LaidOutSheet& b) {
                                                return used_area(a) < used_area(b);
                                              });
        const double ratio = sheet_cost(r_, u) / std::max(1e-12, used_area(*fullest));
        if (!pick || ratio < pick_ratio) {
          pick = *fullest;
          pick_ratio = ratio;
        }
        SheetLayout whole = taken;
        for (LaidOutSheet& sheet : rest->sheets) whole.sheets.push_back(std::move(sheet));
        consider(std::move(whole));
      }
      if (!pick || pick->placements.empty()) return;
      for (const PiecePlacement& p : pick->placements) --left[p.piece];
      taken.sheets.push_back(std::move(*pick));
      if (std::all_of(left.begin(), left.end(), [](std::uint32_t n) { return n == 0; })) {
        consider(std::move(taken));
        return;
      }
    }
  }

  static double used_area(const LaidOutSheet& sheet) {
    return sheet.used_area_ratio * sheet.width * sheet.length;
  }

  // The limited stock of which sheets are left past those `layout` uses.
  Part limited_left(const SheetLayout& layout) const {
    Part spare;
    for (const std::size_t s : limited_) {
      const auto used = std::count_if(layout.sheets.begin(), layout.sheets.end(),
                                      [&](const LaidOutSheet& sheet) { return sheet.stock == s; });
      const auto total = static_cast<std::int64_t>(*r_.sheets[s].quantity);
      if (used >= total) continue;
      spare.stock.push_back(s);
      spare.left.push_back(static_cast<std::uint32_t>(total - used));
    }
    return spare;
  }

  // The emptiest sheets of unlimited stock laid out again on each unlimited size and on mixes
  // of them, while that lowers the cost: a mix such as three large sheets and one small one.
  void improve_tail(SheetLayout& layout) const {
    constexpr std::size_t kMostSheets = 3;
    constexpr int kRounds = 4;
    // A quarter of the effort for each of the two layouts improved.
    const double share = 0.25 / static_cast<double>(kRounds * kMostSheets);
    const double each =
        share / 2 / static_cast<double>(std::max<std::size_t>(1, unlimited_.size()));
    for (int round = 0; round < kRounds; ++round) {
      std::vector<std::size_t> tail;
      for (std::size_t i = 0; i < layout.sheets.size(); ++i) {
        if (!r_.sheets[layout.sheets[i].stock].quantity) tail.push_back(i);
      }
      std::stable_sort(tail.begin(), tail.end(), [&](std::size_t a, std::size_t b) {
        return used_area(layout.sheets[a]) < used_area(layout.sheets[b]);
      });
      bool improved = false;
      for (std::size_t k = 1; k <= std::min(kMostSheets, tail.size()) && !improved; ++k) {
        Counts counts(r_.pieces.size(), 0);
        for (std::size_t t = 0; t < k; ++t) {
          const LaidOutSheet& sheet = layout.sheets[tail[t]];
          for (const PiecePlacement& p : sheet.placements) ++counts[p.piece];
        }
        std::optional<SheetLayout> again;
        std::function<void(Expected<SheetLayout>)> consider = [&](Expected<SheetLayout> mix) {
          if (mix && (!again || cost(*mix) < cost(*again))) again = std::move(*mix);
        };
        // Limited stock not yet used takes what it can first.
        const Part spare = limited_left(layout);
        for (const std::size_t u : unlimited_) {
          consider(lay_out({{u}, counts}, each / 2));
          if (spare.stock.empty()) continue;
          Part with_spare = spare;
          with_spare.stock.push_back(u);
          with_spare.counts = counts;
          consider(lay_out(with_spare, each / 2));
        }
        on_unlimited(counts, share / 2, consider);
        if (!again) continue;
        std::vector<bool> drop(layout.sheets.size(), false);
        for (std::size_t t = 0; t < k; ++t) drop[tail[t]] = true;
        SheetLayout next;
        for (std::size_t i = 0; i < layout.sheets.size(); ++i) {
          if (!drop[i]) next.sheets.push_back(layout.sheets[i]);
        }
        for (LaidOutSheet& sheet : again->sheets) next.sheets.push_back(std::move(sheet));
        if (!better(next, layout)) continue;
        layout = std::move(next);
        improved = true;
      }
      if (!improved) return;
    }
  }

  // Limited stock first, then by the request's order of stock, the fullest first in each.
  void order(SheetLayout& layout) const {
    std::stable_sort(layout.sheets.begin(), layout.sheets.end(),
                     [&](const LaidOutSheet& a, const LaidOutSheet& b) {
                       const bool la = r_.sheets[a.stock].quantity.has_value();
                       const bool lb = r_.sheets[b.stock].quantity.has_value();
                       if (la != lb) return la;
                       if (a.stock != b.stock) return a.stock < b.stock;
                       return used_area(a) > used_area(b);
                     });
  }

  const SheetLayoutRequest& r_;
  const StockMixPart& lay_out_part_;
  std::vector<std::size_t> limited_;
  std::vector<std::size_t> unlimited_;
};

}  // namespace

std::optional<std::string> stock_price_fault(const SheetLayoutRequest& request) {
  std::optional<std::size_t> priced_one;
  std::optional<std::size_t> unpriced_one;
  for (std::size_t i = 0; i < request.sheets.size(); ++i) {
    const auto& price = request.sheets[i].price;
    if (!price) {
      unpriced_one = unpriced_one.value_or(i);
      continue;
    }
    priced_one = priced_one.value_or(i);
    if (!std::isfinite(*price) || *price < 0) {
      return "sheet " + std::to_string(i + 1) + ": price must be 0 or more, found " +
             number_text(*price);
    }
  }
  if (priced_one && unpriced_one) {
    return "sheet " + std::to_string(*unpriced_one + 1) + " has no price but sheet " +
           std::to_string(*priced_one + 1) + " has one: give every stock a price, or none";
  }
  return std::nullopt;
}

bool needs_stock_mix(const SheetLayoutRequest& request) {
  const auto unlimited = std::count_if(request.sheets.begin(), request.sheets.end(),
                                       [](const StockSheet& s) { return !s.quantity; });
  const bool limited = static_cast<std::size_t>(unlimited) < request.sheets.size();
  return unlimited > 1 || (priced(request) && limited);
}

double layout_cost(const SheetLayoutRequest& request, const SheetLayout& layout) {
  double total = 0;
  for (const LaidOutSheet& sheet : layout.sheets) total += sheet_cost(request, sheet.stock);
  return total;
}

Expected<SheetLayout> lay_out_stock_mix(const SheetLayoutRequest& request,
                                        const StockMixPart& lay_out_part) {
  return Mixer(request, lay_out_part).run();
}

}  // namespace kerfwise
