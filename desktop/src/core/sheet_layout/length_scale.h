// Turns the shop's lengths (1/64 in, tenths of a millimetre, ...) into whole units so the
// packing compares sizes exactly: a piece exactly as long as the trimmed sheet fits.
//
// What decides "fits": a length within 1e-10 of itself of a whole number of units is taken as
// that number; the spacing is added to piece and sheet alike, so a piece is taken to fit when
// it is longer than the sheet less its margins by no more than the rounding of the piece, the
// sheet and the two margins, at most 3e-10 of the sheet's length. Anything longer is rounded up
// (pieces) or down (sheets) and does not fit.
#pragma once

#include <vector>

#include "core/sheet_layout/pack_types.h"

namespace kerfwise::packing {

class LengthScale {
 public:
  // The smallest of a few common scales that writes every length as a whole number; when none
  // does, a fine scale with pieces rounded up and sheets rounded down, so nothing overlaps.
  static LengthScale for_lengths(const std::vector<double>& lengths);

  Length up(double length) const;    // for pieces, spacing and trim
  Length down(double length) const;  // for sheets
  double back(Length units) const { return static_cast<double>(units) / factor_; }

 private:
  explicit LengthScale(double factor) : factor_(factor) {}
  double factor_;
};

}  // namespace kerfwise::packing
