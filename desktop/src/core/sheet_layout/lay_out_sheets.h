// Lays pieces out on stock sheets: checks the request, packs each stock size's share of the
// pieces and answers the sheets in the request's own units.
#pragma once

#include "core/expected.h"
#include "core/sheet_layout/sheet_request.h"

namespace kerfwise {

// The pieces on as few sheets as the engine finds within the request's time limit. Stock with
// a quantity goes first when that adds no sheet. Fails with one text naming what is wrong with
// the request, or when limited stock cannot hold every piece.
Expected<SheetLayout> lay_out_sheets(const SheetLayoutRequest& request);

// The same, packing with one thread and a given amount of work instead of the time limit: for
// comparing the engine with itself.
Expected<SheetLayout> lay_out_sheets_with_work(const SheetLayoutRequest& request,
                                               std::uint64_t work, unsigned workers);

}  // namespace kerfwise
