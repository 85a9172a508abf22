// Choosing among several stock sizes: with a price on every stock, the mix that costs least;
// without prices but with more than one unlimited size, the least sheet area. The engine for
// one unlimited size (with any limited stock) lays out each part of the mix.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "core/expected.h"
#include "core/sheet_layout/sheet_request.h"

namespace kerfwise {

// A fault of the stock's prices: a price that is negative or not a number, or prices on some
// stock but not all.
std::optional<std::string> stock_price_fault(const SheetLayoutRequest& request);

// Whether the request needs a mix chosen: every stock priced, or two unlimited sizes or more.
bool needs_stock_mix(const SheetLayoutRequest& request);

// Lays out one part of the mix: a request of at most one unlimited stock and without prices,
// with `share` (0 to 1) of the whole request's effort.
using StockMixPart =
    std::function<Expected<SheetLayout>(const SheetLayoutRequest& part, double share)>;

// The layout of least cost found: sheets of limited stock first, then of unlimited stock, in
// the request's order of stock, the fullest first within each.
Expected<SheetLayout> lay_out_stock_mix(const SheetLayoutRequest& request,
                                        const StockMixPart& lay_out_part);

// What a layout costs: the sum of its sheets' prices, or of their areas without prices.
double layout_cost(const SheetLayoutRequest& request, const SheetLayout& layout);

}  // namespace kerfwise
