// Checks a guillotine sheet's cut list on its own, by making the cuts on a sheet of rectangles:
// the margin's trims first, then each cut on every strip its parent names, each spanning that
// strip edge to edge at its fence setting from where the strip's last cut left off, never
// through a piece, in its stage's direction and within the stage limit (one trim past it that
// frees a single piece). What is left uncut must be single pieces exactly or waste, every
// placement cut out exactly once, the kerfs and leftovers must make up the sheet, and the
// lists, counts and lengths the answer gives must be what the cuts make. Answers the faults.
#pragma once

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "core/sheet_layout/sheet_request.h"
#include "sheet_layout/layout_checker.h"

namespace kerfwise::testing_layout {

struct Strip {
  Box box;
  bool divided = false;
  bool closed = false;  // its rest was taken: no more cuts on it
  double cursor = 0;    // where its next cut's strip starts
  int stage = 0;        // the stage of the cuts dividing it, once cut
};

inline std::vector<std::string> cut_faults(const SheetLayoutRequest& request,
                                           const LaidOutSheet& sheet) {
  std::vector<std::string> faults;
  const double s = request.spacing;
  const double m = request.margin;
  const double W = sheet.width;
  const double L = sheet.length;
  auto near = [](double a, double b) { return std::abs(a - b) <= kEps; };
  auto fault = [&](std::size_t k, const std::string& what) {
    faults.push_back("cut " + std::to_string(k) + ": " + what);
  };

  // The trims: near and far edge one way across the sheet, then the other way between them.
  double trimmed_length = 0;
  const std::size_t trims = m > 0 ? 4 : 0;
  if (sheet.cuts.size() < trims) return {"fewer cuts than the margin's trims"};
  const bool trims_along_length = trims > 0 && sheet.cuts[0].along_length;
  for (std::size_t k = 0; k < trims; ++k) {
    const SheetCut& c = sheet.cuts[k];
    const bool along = k < 2 ? trims_along_length : !trims_along_length;
    const bool far = k % 2 == 1;
    const double at = std::max(0.0, m - s);
    if (c.stage != 0 || c.along_length != along || c.parent || c.repeat != 1 || c.times != 1 ||
        !near(c.at, at)) {
      fault(k, "not a trim of the margin");
      continue;
    }
    // The kerf fills the margin against the part kept.
    const double line = along ? (far ? W - at : at) : (far ? L - at : at);
    const double lo = k < 2 ? 0 : m;
    const double hi = (along ? L : W) - (k < 2 ? 0 : m);
    const Box want = along ? Box{line, lo, line, hi} : Box{lo, line, hi, line};
    if (!near(c.x0, want.x0) || !near(c.y0, want.y0) || !near(c.x1, want.x1) ||
        !near(c.y1, want.y1)) {
      fault(k, "trim in the wrong place");
    }
    trimmed_length += hi - lo;
  }
  const std::size_t first = trims;

  std::vector<Strip> strips{{{m, m, W - m, L - m}}};
  std::vector<std::vector<std::size_t>> taken(sheet.cuts.size());  // strips each cut took off
  std::vector<std::vector<std::size_t>> rest(sheet.cuts.size());   // what was left past it
  std::vector<std::vector<std::size_t>> targets_of(sheet.cuts.size());
  std::map<std::size_t, std::size_t> last_cut_of;  // strip, the latest cut on it
  std::vector<Box> kerfs;
  std::uint64_t count = trims;
  double length = trimmed_length;
  int odd_along = -1;  // 1: odd stages run along the length
  std::uint32_t deepest = 0;

  auto inside = [&](const PiecePlacement& p, const Box& b) {
    return p.x >= b.x0 - kEps && p.y >= b.y0 - kEps && p.x + p.width <= b.x1 + kEps &&
           p.y + p.length <= b.y1 + kEps;
  };
  auto pieces_in = [&](const std::vector<std::size_t>& boxes) {
    std::vector<std::size_t> out;
    for (std::size_t i = 0; i < sheet.placements.size(); ++i) {
      for (const std::size_t b : boxes) {
        if (inside(sheet.placements[i], strips[b].box)) out.push_back(i);
      }
    }
    std::sort(out.begin(), out.end());
    return out;
  };
  auto is_last = [&](std::size_t k) {
    return std::all_of(targets_of[k].begin(), targets_of[k].end(),
                       [&](std::size_t t) { return last_cut_of[t] == k; });
  };

  for (std::size_t k = first; k < sheet.cuts.size(); ++k) {
    const SheetCut& c = sheet.cuts[k];
    if (c.stage == 0) {
      fault(k, "a trim after the others");
      continue;
    }
    if (c.parent && (*c.parent >= k || *c.parent < first)) {
      fault(k, "its parent is not an earlier cut");
      continue;
    }
    // The strips it divides: the sheet less its margin, or every strip its parent took off,
    // or what was left past the parent on each strip the parent cut.
    std::vector<std::size_t> targets;
    if (!c.parent) {
      if (c.in_rest) fault(k, "the rest of no cut");
      targets = {0};
    } else if (!c.in_rest) {
      targets = taken[*c.parent];
    } else {
      if (!is_last(*c.parent)) fault(k, "divides the rest past a cut that is not its strip's last");
      targets = rest[*c.parent];
      for (const std::size_t t : targets_of[*c.parent]) strips[t].closed = true;
      if (targets.empty()) fault(k, "divides a rest that is waste");
    }
    targets_of[k] = targets;
    // Direction by stage, the same on the whole sheet.
    const int along = c.along_length ? 1 : 0;
    const int odd = c.stage % 2 == 1 ? along : 1 - along;
    if (odd_along < 0) odd_along = odd;
    if (odd != odd_along) fault(k, "runs the other stages' way");
    if (request.first_cut == FirstCut::length && odd_along != 1) fault(k, "first stage across");
    if (request.first_cut == FirstCut::width && odd_along != 0) fault(k, "first stage along");
    const std::uint32_t limit = request.stages;
    if (c.trim) {
      if (limit == 0 || c.stage != limit + 1) fault(k, "a trim not just past the last stage");
    } else {
      if (limit > 0 && c.stage > limit) fault(k, "past the stage limit");
      deepest = std::max(deepest, c.stage);
    }
    const int parent_stage = !c.parent ? 0 : static_cast<int>(sheet.cuts[*c.parent].stage);
    if (static_cast<int>(c.stage) <= parent_stage) fault(k, "not deeper than its parent");
    if (c.repeat == 0) fault(k, "repeated no times");
    std::vector<std::size_t> made;
    std::vector<std::size_t> left;
    for (std::size_t n = 0; n < targets.size(); ++n) {
      const std::size_t t = targets[n];
      if (strips[t].closed) fault(k, "cuts a strip whose rest was already cut");
      if (strips[t].divided && strips[t].stage != static_cast<int>(c.stage)) {
        fault(k, "cuts a strip in two stages");
      }
      if (!strips[t].divided) {
        strips[t].cursor = c.along_length ? strips[t].box.x0 : strips[t].box.y0;
      }
      strips[t].divided = true;
      strips[t].stage = static_cast<int>(c.stage);
      const Box b = strips[t].box;
      const double end = c.along_length ? b.x1 : b.y1;
      if (n == 0) {
        // Edge to edge across the first strip, at the fence setting past its last cut.
        const double line = strips[t].cursor + c.at;
        const bool spans =
            c.along_length
                ? near(c.x0, line) && near(c.x1, line) && near(c.y0, b.y0) && near(c.y1, b.y1)
                : near(c.y0, line) && near(c.y1, line) && near(c.x0, b.x0) && near(c.x1, b.x1);
        if (!spans) fault(k, "does not span its strip at its fence setting");
      }
      for (std::uint32_t r = 0; r < c.repeat; ++r) {
        const double lo = strips[t].cursor;
        const double cut_at = lo + c.at;
        if (cut_at > end + kEps) fault(k, "past the end of its strip");
        const double kerf_end = std::min(end, cut_at + s);
        const Box off = c.along_length ? Box{lo, b.y0, cut_at, b.y1} : Box{b.x0, lo, b.x1, cut_at};
        const Box kerf =
            c.along_length ? Box{cut_at, b.y0, kerf_end, b.y1} : Box{b.x0, cut_at, b.x1, kerf_end};
        kerfs.push_back(kerf);
        for (const PiecePlacement& p : sheet.placements) {
          if (p.x < kerf.x1 - kEps && kerf.x0 < p.x + p.width - kEps && p.y < kerf.y1 - kEps &&
              kerf.y0 < p.y + p.length - kEps) {
            fault(k, "passes through a piece");
            break;
          }
        }
        strips.push_back({off});
        made.push_back(strips.size() - 1);
        strips[t].cursor = kerf_end;
        ++count;
        length += c.along_length ? b.y1 - b.y0 : b.x1 - b.x0;
      }
      last_cut_of[t] = k;
      if (strips[t].cursor < end - kEps) {
        strips.push_back({c.along_length ? Box{strips[t].cursor, b.y0, b.x1, b.y1}
                                         : Box{b.x0, strips[t].cursor, b.x1, b.y1}});
        left.push_back(strips.size() - 1);
      }
    }
    taken[k] = made;
    rest[k] = left;
    if (c.times != made.size()) fault(k, "made " + std::to_string(made.size()) + " times");
    if (pieces_in(made) != c.pieces) fault(k, "its pieces are not what it takes off");
    // A trim frees one piece of its waste on each strip it is made on.
    const bool frees_one = std::all_of(targets.begin(), targets.end(),
                                       [&](std::size_t t) { return pieces_in({t}).size() == 1; });
    if (c.trim && (c.repeat != 1 || !frees_one)) fault(k, "a trim that frees no single piece");
  }
  // A cut's rest is a leftover, and its pieces listed, only when it is its strips' last cut.
  std::vector<bool> live(strips.size(), false);
  for (std::size_t b = 0; b < strips.size(); ++b) live[b] = !strips[b].divided;
  for (std::size_t k = first; k < sheet.cuts.size(); ++k) {
    const bool last = is_last(k);
    const std::vector<std::size_t> got = last ? pieces_in(rest[k]) : std::vector<std::size_t>{};
    if (got != sheet.cuts[k].rest) fault(k, "its rest's pieces are not what is left past it");
    if (!last) {
      for (const std::size_t b : rest[k]) live[b] = false;
    }
  }

  // Leftovers: each a single piece exactly, or waste; with the kerfs they make up the panel.
  std::vector<int> cut_out(sheet.placements.size(), 0);
  double area = 0;
  for (std::size_t b = 0; b < strips.size(); ++b) {
    if (!live[b]) continue;
    const Box& box = strips[b].box;
    area += (box.x1 - box.x0) * (box.y1 - box.y0);
    std::vector<std::size_t> in;
    for (std::size_t i = 0; i < sheet.placements.size(); ++i) {
      const PiecePlacement& p = sheet.placements[i];
      const bool overlaps = p.x < box.x1 - kEps && box.x0 < p.x + p.width - kEps &&
                            p.y < box.y1 - kEps && box.y0 < p.y + p.length - kEps;
      if (overlaps) in.push_back(i);
    }
    if (in.size() > 1) {
      faults.push_back("a leftover " + std::to_string(box.x0) + ", " + std::to_string(box.y0) +
                       " holds " + std::to_string(in.size()) + " pieces");
    } else if (in.size() == 1) {
      const PiecePlacement& p = sheet.placements[in[0]];
      if (!near(p.x, box.x0) || !near(p.y, box.y0) || !near(p.x + p.width, box.x1) ||
          !near(p.y + p.length, box.y1)) {
        faults.push_back("piece " + std::to_string(in[0]) + " is not cut free of its waste");
      }
      ++cut_out[in[0]];
    }
  }
  for (std::size_t i = 0; i < cut_out.size(); ++i) {
    if (cut_out[i] != 1) {
      faults.push_back("piece " + std::to_string(i) + " cut out " + std::to_string(cut_out[i]) +
                       " times");
    }
  }
  for (const Box& k : kerfs) area += (k.x1 - k.x0) * (k.y1 - k.y0);
  const double panel = (W - 2 * m) * (L - 2 * m);
  if (std::abs(area - panel) > 1e-6 * panel) {
    faults.push_back("leftovers and kerfs make " + std::to_string(area) + ", not the panel's " +
                     std::to_string(panel));
  }
  if (sheet.stages != deepest) faults.push_back("stages says " + std::to_string(sheet.stages));
  if (sheet.cut_count != count)
    faults.push_back("cutCount says " + std::to_string(sheet.cut_count));
  if (std::abs(sheet.cut_length - length) > 1e-6 * std::max(1.0, length)) {
    faults.push_back("cutLength says " + std::to_string(sheet.cut_length) + ", the cuts make " +
                     std::to_string(length));
  }
  return faults;
}

}  // namespace kerfwise::testing_layout
