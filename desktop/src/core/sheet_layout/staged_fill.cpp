#include "core/sheet_layout/staged_fill.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace kerfwise::packing {

namespace {

// One way an item can lie: `along` the strip and `depth` across it.
struct Lie {
  int item = 0;
  bool turned = false;
  Length along = 0;
  Length depth = 0;
};

struct Stack {
  Length width = 0;
  std::vector<Lie> lies;  // bottom to top
};

struct Strip {
  Length depth = 0;
  std::vector<Stack> stacks;
  double value = 0;
};

class SheetFiller {
 public:
  SheetFiller(const PackProblem& problem, bool x_lines, Effort& effort)
      : problem_(problem), x_lines_(x_lines), effort_(effort) {
    along_ = x_lines ? problem.bin.h : problem.bin.w;
    depth_ = x_lines ? problem.bin.w : problem.bin.h;
  }

  // The lies of every available item that fit a space `along` by `depth`.
  std::vector<Lie> lies(const std::vector<char>& available, Length along, Length depth) const {
    std::vector<Lie> out;
    effort_.spent += available.size() / 4 + 1;
    for (std::size_t i = 0; i < available.size(); ++i) {
      if (!available[i]) continue;
      const Item& item = problem_.items[i];
      for (const bool turned : {false, true}) {
        if (turned && (!item.turnable || item.w == item.h)) continue;
        const Length w = turned ? item.h : item.w;
        const Length h = turned ? item.w : item.h;
        Lie lie{static_cast<int>(i), turned, x_lines_ ? h : w, x_lines_ ? w : h};
        if (lie.along <= along && lie.depth <= depth) out.push_back(lie);
      }
    }
    return out;
  }

  // The most valuable column no wider than `width` and no deeper than `depth`, each item
  // lying so it takes the least depth; empty when out of effort.
  Stack best_stack(const std::vector<char>& available, const std::vector<double>& value,
                   Length width, Length depth) {
    std::vector<Lie> chosen;
    for (const Lie& lie : lies(available, width, depth)) {
      if (!chosen.empty() && chosen.back().item == lie.item) {
        if (lie.depth < chosen.back().depth) chosen.back() = lie;
      } else {
        chosen.push_back(lie);
      }
    }
    const std::size_t cap = static_cast<std::size_t>(depth);
    std::vector<double> best(cap + 1, 0);
    std::vector<std::vector<char>> keep(chosen.size(), std::vector<char>(cap + 1, 0));
    effort_.spent += chosen.size() * (cap + 1) / 8 + 1;
    for (std::size_t k = 0; k < chosen.size(); ++k) {
      const auto d = static_cast<std::size_t>(chosen[k].depth);
      const double v = value[static_cast<std::size_t>(chosen[k].item)];
      for (std::size_t c = cap; c >= d && c + 1 > 0; --c) {
        if (best[c - d] + v > best[c]) {
          best[c] = best[c - d] + v;
          keep[k][c] = 1;
        }
        if (c == 0) break;
      }
    }
    Stack stack;
    std::size_t c = cap;
    for (std::size_t k = chosen.size(); k-- > 0;) {
      if (!keep[k][c]) continue;
      stack.lies.push_back(chosen[k]);
      stack.width = std::max(stack.width, chosen[k].along);
      c -= static_cast<std::size_t>(chosen[k].depth);
    }
    std::sort(stack.lies.begin(), stack.lies.end(),
              [](const Lie& a, const Lie& b) { return a.depth > b.depth; });
    return stack;
  }

  // For each column width an item gives, the value of the best column that wide (items may
  // count in several widths: a quick measure for choosing the next column).
  std::vector<std::pair<Length, double>> stack_values(const std::vector<Lie>& fitting,
                                                      const std::vector<double>& value,
                                                      Length depth) {
    std::vector<Lie> by_width = fitting;
    std::sort(by_width.begin(), by_width.end(),
              [](const Lie& a, const Lie& b) { return a.along < b.along; });
    const std::size_t cap = static_cast<std::size_t>(depth);
    std::vector<double> best(cap + 1, 0);
    effort_.spent += by_width.size() * (cap + 1) / 8 + 1;
    std::vector<std::pair<Length, double>> out;
    for (std::size_t k = 0; k < by_width.size(); ++k) {
      const auto d = static_cast<std::size_t>(by_width[k].depth);
      const double v = value[static_cast<std::size_t>(by_width[k].item)];
      for (std::size_t c = cap; c >= d; --c) {
        best[c] = std::max(best[c], best[c - d] + v);
        if (c == 0) break;
      }
      if (k + 1 == by_width.size() || by_width[k + 1].along != by_width[k].along) {
        out.emplace_back(by_width[k].along, best[cap]);
      }
    }
    return out;
  }

  // A strip no deeper than `depth`: columns added while any fits, the densest by value per
  // width first. Items it takes leave `available`.
  Strip fill_strip(std::vector<char>& available, const std::vector<double>& value, Length depth) {
    Strip strip;
    Length room = along_;
    while (room > 0 && !effort_.over()) {
      const std::vector<Lie> fitting = lies(available, room, depth);
      if (fitting.empty()) break;
      Length width = 0;
      double density = -1;
      for (const auto& [w, v] : stack_values(fitting, value, depth)) {
        const double d = v / static_cast<double>(w);
        if (d > density) {
          density = d;
          width = w;
        }
      }
      Stack stack = best_stack(available, value, width, depth);
      if (stack.lies.empty()) break;
      for (const Lie& lie : stack.lies) {
        available[static_cast<std::size_t>(lie.item)] = 0;
        strip.value += value[static_cast<std::size_t>(lie.item)];
        Length column = 0;
        for (const Lie& l : stack.lies) column += l.depth;
        strip.depth = std::max(strip.depth, column);
      }
      room -= stack.width;
      strip.stacks.push_back(std::move(stack));
    }
    return strip;
  }

  // The strips deep enough for some item left, each filled on its own, densest by value per
  // depth first.
  std::vector<std::pair<Strip, std::vector<char>>> strips(const std::vector<char>& available,
                                                          const std::vector<double>& value,
                                                          Length room) {
    std::vector<Length> depths;
    for (const Lie& lie : lies(available, along_, room)) depths.push_back(lie.depth);
    std::sort(depths.begin(), depths.end());
    depths.erase(std::unique(depths.begin(), depths.end()), depths.end());
    std::vector<std::pair<Strip, std::vector<char>>> out;
    for (const Length d : depths) {
      std::vector<char> trial = available;
      Strip strip = fill_strip(trial, value, d);
      if (!strip.stacks.empty()) out.emplace_back(std::move(strip), std::move(trial));
      if (effort_.over()) break;
    }
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) {
      return a.first.value * static_cast<double>(b.first.depth) >
             b.first.value * static_cast<double>(a.first.depth);
    });
    return out;
  }

  // The value the rest of a sheet `room` deep takes, strip by strip, densest first.
  double greedy_rest(std::vector<char> available, const std::vector<double>& value, Length room) {
    double total = 0;
    while (room > 0 && !effort_.over()) {
      auto options = strips(available, value, room);
      if (options.empty()) break;
      total += options[0].first.value;
      room -= options[0].first.depth;
      available = std::move(options[0].second);
    }
    return total;
  }

  // One sheet's strips, each the one among the densest few whose sheet, finished densest
  // first, holds the most value; the spots of the items placed, which leave `available`.
  BinSpots fill_sheet(std::vector<char>& available, const std::vector<double>& value,
                      std::size_t lookahead) {
    BinSpots spots;
    Length room = depth_;
    Length at = 0;
    while (room > 0 && !effort_.over()) {
      auto options = strips(available, value, room);
      if (options.empty()) break;
      std::size_t pick = 0;
      double most = -1;
      for (std::size_t k = 0; k < options.size() && k < lookahead; ++k) {
        const double total =
            options[k].first.value +
            (lookahead > 1 ? greedy_rest(options[k].second, value, room - options[k].first.depth)
                           : 0.0);
        if (total > most) {
          most = total;
          pick = k;
        }
      }
      Strip best = std::move(options[pick].first);
      available = std::move(options[pick].second);
      Length across = 0;
      for (const Stack& stack : best.stacks) {
        Length up = at;
        for (const Lie& lie : stack.lies) {
          Spot spot{lie.item, x_lines_ ? up : across, x_lines_ ? across : up, lie.turned};
          spots.push_back(spot);
          up += lie.depth;
        }
        across += stack.width;
      }
      at += best.depth;
      room -= best.depth;
    }
    return spots;
  }

 private:
  const PackProblem& problem_;
  bool x_lines_;
  Effort& effort_;
  Length along_ = 0;
  Length depth_ = 0;
};

}  // namespace

Packing fewer_staged_bins(const PackProblem& problem, Packing start, std::size_t lower_bound,
                          std::uint64_t seed, Effort& effort) {
  const std::size_t n = problem.items.size();
  if (n == 0 || problem.stages != 3 || start.bins.size() <= lower_bound) return start;
  std::vector<double> value(n);
  for (std::size_t i = 0; i < n; ++i) value[i] = static_cast<double>(problem.items[i].area());
  const double bin_area = static_cast<double>(problem.bin.area());
  std::uint64_t state = seed | 1;
  auto noise = [&state] {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return 0.95 + 0.1 * static_cast<double>(state % 1000) / 1000.0;
  };
  for (int pass = 0; !effort.over(); ++pass) {
    const bool x_lines = problem.first == FirstStage::x_lines ||
                         (problem.first == FirstStage::either && pass % 2 == 1);
    SheetFiller filler(problem, x_lines, effort);
    std::vector<char> available(n, 1);
    std::size_t left = n;
    Packing packing;
    while (left > 0 && packing.bins.size() < start.bins.size() && !effort.over()) {
      BinSpots bin = filler.fill_sheet(available, value, pass == 0 ? 1 : 6);
      if (bin.empty()) break;
      left -= bin.size();
      packing.bins.push_back(std::move(bin));
    }
    if (effort.over()) break;
    if (left == 0 && packing.bins.size() < start.bins.size()) {
      start = std::move(packing);
      if (start.bins.size() <= lower_bound) break;
      continue;
    }
    // Items on badly filled sheets, and those left out, are worth more next pass.
    const double g = 0.3;
    std::vector<char> placed(n, 0);
    for (const BinSpots& bin : packing.bins) {
      double used = 0;
      for (const Spot& s : bin) used += static_cast<double>(problem.items[s.item].area());
      const double factor = bin_area / std::max(used, 1.0);
      for (const Spot& s : bin) {
        const auto i = static_cast<std::size_t>(s.item);
        placed[i] = 1;
        value[i] = (1 - g) * value[i] +
                   g * static_cast<double>(problem.items[i].area()) * factor * noise();
      }
    }
    for (std::size_t i = 0; i < n; ++i) {
      if (!placed[i]) value[i] *= 1.1 * noise();
    }
  }
  return start;
}

}  // namespace kerfwise::packing
