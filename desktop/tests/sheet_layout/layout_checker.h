// Checks a sheet layout against its request on its own, from the answered numbers alone: every
// piece placed exactly its quantity, each inside its sheet less the margin and at least the
// spacing from every other, turned only where turning is allowed, limited stock not overused
// and, for guillotine layouts, every sheet split recursively by straight cuts as wide as the
// spacing. Answers the faults found, empty when there are none.
#pragma once

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/sheet_layout/sheet_request.h"

namespace kerfwise::testing_layout {

// Lengths in a shop's units differ from exact by rounding only.
inline constexpr double kEps = 1e-6;

struct Box {
  double x0, y0, x1, y1;
};

// Whether the boxes come apart by edge-to-edge cuts `kerf` wide: a cut lies where every box
// before it (in order of their near edges) ends at least a kerf before the next one begins.
inline bool guillotine_splits(std::vector<Box> boxes, double kerf) {
  if (boxes.size() <= 1) return true;
  for (const bool across : {false, true}) {
    auto lo = [&](const Box& b) { return across ? b.y0 : b.x0; };
    auto hi = [&](const Box& b) { return across ? b.y1 : b.x1; };
    std::sort(boxes.begin(), boxes.end(),
              [&](const Box& a, const Box& b) { return lo(a) < lo(b); });
    double reach = hi(boxes[0]);
    for (std::size_t i = 1; i < boxes.size(); ++i) {
      if (lo(boxes[i]) >= reach + kerf - kEps) {
        std::vector<Box> after(boxes.begin() + static_cast<std::ptrdiff_t>(i), boxes.end());
        boxes.resize(i);
        return guillotine_splits(std::move(boxes), kerf) &&
               guillotine_splits(std::move(after), kerf);
      }
      reach = std::max(reach, hi(boxes[i]));
    }
  }
  return false;
}

inline std::vector<std::string> layout_faults(const SheetLayoutRequest& request,
                                              const SheetLayout& layout) {
  std::vector<std::string> faults;
  std::vector<std::uint64_t> placed(request.pieces.size(), 0);
  std::vector<std::uint64_t> stock_used(request.sheets.size(), 0);
  const double m = request.margin;
  const double s = request.spacing;
  for (std::size_t k = 0; k < layout.sheets.size(); ++k) {
    const LaidOutSheet& sheet = layout.sheets[k];
    const std::string where = "sheet " + std::to_string(k);
    if (sheet.stock >= request.sheets.size()) {
      faults.push_back(where + ": no such stock");
      continue;
    }
    const StockSheet& stock = request.sheets[sheet.stock];
    ++stock_used[sheet.stock];
    if (sheet.width != stock.width || sheet.length != stock.length) {
      faults.push_back(where + ": size differs from its stock");
    }
    if (sheet.placements.empty()) faults.push_back(where + ": empty");
    std::vector<Box> boxes;
    double area = 0;
    for (const PiecePlacement& p : sheet.placements) {
      if (p.piece >= request.pieces.size()) {
        faults.push_back(where + ": unknown piece");
        continue;
      }
      const SheetPiece& piece = request.pieces[p.piece];
      const std::string what = where + ", piece " + piece.id;
      ++placed[p.piece];
      area += piece.width * piece.length;
      const double w = p.rotated ? piece.length : piece.width;
      const double l = p.rotated ? piece.width : piece.length;
      if (p.width != w || p.length != l) faults.push_back(what + ": size as placed is wrong");
      if (p.rotated && (!request.rotation || piece.grain)) {
        faults.push_back(what + ": turned though turning is not allowed");
      }
      if (p.x < m - kEps || p.y < m - kEps || p.x + w > stock.width - m + kEps ||
          p.y + l > stock.length - m + kEps) {
        faults.push_back(what + ": outside the sheet less its margin");
      }
      boxes.push_back({p.x, p.y, p.x + w, p.y + l});
    }
    // Swept along x, so that sheets of thousands of pieces check quickly.
    std::vector<std::size_t> by_x(boxes.size());
    for (std::size_t i = 0; i < by_x.size(); ++i) by_x[i] = i;
    std::sort(by_x.begin(), by_x.end(),
              [&](std::size_t a, std::size_t b) { return boxes[a].x0 < boxes[b].x0; });
    for (std::size_t ii = 0; ii < by_x.size(); ++ii) {
      for (std::size_t jj = ii + 1; jj < by_x.size(); ++jj) {
        const std::size_t i = std::min(by_x[ii], by_x[jj]);
        const std::size_t j = std::max(by_x[ii], by_x[jj]);
        const Box& a = boxes[by_x[ii]];
        const Box& b = boxes[by_x[jj]];
        if (b.x0 >= a.x1 + s - kEps) break;
        const bool apart = a.x1 + s <= b.x0 + kEps || b.x1 + s <= a.x0 + kEps ||
                           a.y1 + s <= b.y0 + kEps || b.y1 + s <= a.y0 + kEps;
        if (!apart) {
          faults.push_back(where + ": placements " + std::to_string(i) + " and " +
                           std::to_string(j) + " closer than the spacing");
        }
      }
    }
    if (request.cuts == CutStyle::guillotine && !guillotine_splits(boxes, s)) {
      faults.push_back(where + ": not cut by straight edge-to-edge cuts");
    }
    if (std::abs(sheet.used_area_ratio - area / (stock.width * stock.length)) > 1e-9) {
      faults.push_back(where + ": used area ratio is wrong");
    }
  }
  for (std::size_t i = 0; i < request.pieces.size(); ++i) {
    if (placed[i] != request.pieces[i].quantity) {
      faults.push_back("piece " + request.pieces[i].id + " placed " + std::to_string(placed[i]) +
                       " times, wanted " + std::to_string(request.pieces[i].quantity));
    }
  }
  for (std::size_t k = 0; k < request.sheets.size(); ++k) {
    if (request.sheets[k].quantity && stock_used[k] > *request.sheets[k].quantity) {
      faults.push_back("stock " + std::to_string(k) + " used more often than held");
    }
  }
  return faults;
}

}  // namespace kerfwise::testing_layout
