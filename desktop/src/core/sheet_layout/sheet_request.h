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

// Which way the first stage's cuts run on a panel saw: along the sheet's length (the usual
// rip), along its width, or whichever lays out better, sheet by sheet.
enum class FirstCut { either, length, width };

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
  // With guillotine cuts: how many stages of cuts, turning the panel between them, the saw
  // makes (0: no limit), and which way the first runs. Free cuts ignore both.
  std::uint32_t stages = 3;
  FirstCut first_cut = FirstCut::either;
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

// One cut of a guillotine sheet, or `repeat` alike cuts in a row; lengths in the request's
// units. docs/sheet-cuts.md gives the exact meaning of every field.
struct SheetCut {
  std::uint32_t stage = 0;  // 0: trim of the sheet's edge
  bool along_length = true;
  double at = 0;  // fence setting: the size of the strip or piece taken off
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  std::uint32_t repeat = 1;
  std::optional<std::size_t> parent;  // the cut that took off the strip this one divides
  bool in_rest = false;               // divides what was left past `parent` instead
  bool trim = false;                  // frees one piece of waste, past the stage limit
  std::uint64_t times = 1;            // made this many times on the sheet in all
  std::vector<std::size_t> pieces;    // placements in what this cut (all its repeats) takes off
  std::vector<std::size_t> rest;      // the last cut of a strip: placements left past it
};

struct LaidOutSheet {
  std::size_t stock = 0;  // index into the request's sheets
  double width = 0;
  double length = 0;
  std::vector<PiecePlacement> placements;
  double used_area_ratio = 0;  // pieces' area over the sheet's area
  // Guillotine cuts only: the cut tree in cutting order and its figures.
  std::vector<SheetCut> cuts{};
  std::uint32_t stages = 0;     // the stages used, final trims not counted
  std::uint64_t cut_count = 0;  // every cut made, repeats and trims counted
  double cut_length = 0;        // their total length, trims included
};

struct SheetLayout {
  std::vector<LaidOutSheet> sheets;
};

// The most pieces one request may hold, counting quantities.
inline constexpr std::uint64_t kMaxSheetPieces = 50000;

}  // namespace kerfwise
