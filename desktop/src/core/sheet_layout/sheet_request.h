// A sheet-layout request and its answer in the shop's own units (inches or millimetres, as
// given): stock sheets in order of preference, the pieces to cut, the kerf and the trim.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kerfwise {

enum class CutStyle {
  free,        // any arrangement (CNC router)
  guillotine,  // every sheet cut edge to edge, recursively (panel saw)
};

struct StockSheet {
  double width = 0;
  double length = 0;
  std::optional<std::uint32_t> quantity;  // none: unlimited
  std::optional<double> price{};          // money per sheet; on every stock or on none
};

struct SheetPiece {
  std::string id;
  double width = 0;
  double length = 0;
  std::uint32_t quantity = 1;
  bool grain = false;  // never turned
};

struct SheetLayoutRequest {
  std::vector<StockSheet> sheets;
  std::vector<SheetPiece> pieces;
  double spacing = 0;  // kerf or bit width between pieces
  double margin = 0;   // trim kept from every sheet edge
  CutStyle cuts = CutStyle::free;
  bool rotation = true;
  std::uint32_t time_limit_ms = 1000;
  // Limited stock used as far as it goes even where that takes more sheets: how a mix priced
  // per sheet asks for it, since it weighs the cost itself.
  bool limited_first = false;
};

struct PiecePlacement {
  std::size_t piece = 0;  // index into the request's pieces
  double x = 0;           // along the sheet's width, from its corner
  double y = 0;           // along the sheet's length
  double width = 0;       // as placed: swapped when rotated
  double length = 0;
  bool rotated = false;
};

struct LaidOutSheet {
  std::size_t stock = 0;  // index into the request's sheets
  double width = 0;
  double length = 0;
  std::vector<PiecePlacement> placements;
  double used_area_ratio = 0;  // pieces' area over the sheet's area
};

struct SheetLayout {
  std::vector<LaidOutSheet> sheets;
};

// The most pieces one request may hold, counting quantities.
inline constexpr std::uint64_t kMaxSheetPieces = 50000;

}  // namespace kerfwise
