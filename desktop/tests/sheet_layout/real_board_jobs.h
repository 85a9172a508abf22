// Generated furniture jobs cut from real boards, for the tests and the benchmark: 2550 x 2100
// and 2800 x 2070 mm sheets, 4 mm kerf, 10 mm trim, a few hundred pieces of 30 to 300 kinds,
// each kind up to 60 times, so that many pieces are alike. The numbers come from a generator of
// its own, so every platform makes the same jobs.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/sheet_layout/sheet_request.h"

namespace kerfwise::testing_layout {

class JobNumbers {
 public:
  explicit JobNumbers(std::uint64_t seed) : state_(seed * 0x9e3779b97f4a7c15ull + 1) {}
  // splitmix64
  std::uint64_t next() {
    std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
  }
  int between(int lo, int hi) {
    return lo + static_cast<int>(next() % static_cast<std::uint64_t>(hi - lo + 1));
  }

 private:
  std::uint64_t state_;
};

inline SheetLayoutRequest real_board_job(std::uint64_t seed, bool rotation) {
  JobNumbers n(seed);
  SheetLayoutRequest r;
  // The board's length along its longer side, as the pieces' lengths run.
  if (seed % 2 == 0) {
    r.sheets = {{2100, 2550, std::nullopt}};
  } else {
    r.sheets = {{2070, 2800, std::nullopt}};
  }
  r.spacing = 4;
  r.margin = 10;
  r.cuts = CutStyle::free;
  r.rotation = rotation;
  const int total = n.between(200, 900);
  const int kinds = n.between(30, std::min(300, total));
  std::vector<std::uint32_t> quantity(static_cast<std::size_t>(kinds), 1);
  // A few kinds are wanted often (shelves, sides, drawer parts), most a few times.
  std::vector<int> popular;
  for (int k = 0; k < kinds; ++k) {
    const int weight = n.between(0, 9) == 0 ? 20 : (n.between(0, 2) == 0 ? 4 : 1);
    popular.insert(popular.end(), static_cast<std::size_t>(weight), k);
  }
  for (int left = total - kinds, tries = 0; left > 0 && tries < 100 * total; ++tries) {
    std::uint32_t& q = quantity[static_cast<std::size_t>(
        popular[static_cast<std::size_t>(n.between(0, static_cast<int>(popular.size()) - 1))])];
    if (q < 60) {
      ++q;
      --left;
    }
  }
  for (int k = 0; k < kinds; ++k) {
    // Strips, panels and full-height sides; whole millimetres.
    const int band = n.between(0, 9);
    const int width = band < 3   ? n.between(50, 150)
                      : band < 7 ? n.between(150, 450)
                                 : n.between(450, 900);
    const int length = n.between(0, 4) == 0 ? n.between(1200, 2450) : n.between(200, 1200);
    std::string id = "kind ";
    id += std::to_string(k);
    r.pieces.push_back({std::move(id), static_cast<double>(width), static_cast<double>(length),
                        quantity[static_cast<std::size_t>(k)], false});
  }
  return r;
}

}  // namespace kerfwise::testing_layout
