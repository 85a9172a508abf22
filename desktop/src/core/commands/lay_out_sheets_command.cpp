#include "core/commands/commands.h"
#include "core/sheet_layout/lay_out_sheets.h"

namespace kerfwise {

namespace {

// Requests that give no limit get about a second: enough for most jobs to reach their best.
constexpr std::uint32_t kDefaultTimeLimitMs = 1000;

}  // namespace

CommandAnswer lay_out_sheets_command(CommandArgs& args, Platform&) {
  SheetLayoutRequest request;
  for (ArgReader& sheet : args.objects("sheets")) {
    StockSheet stock;
    stock.width = sheet.number("width");
    stock.length = sheet.number("length");
    stock.quantity = sheet.whole_number_or_null("quantity");
    stock.price = sheet.number_or_null("price");
    sheet.refuse_unknown_keys();
    request.sheets.push_back(stock);
  }
  for (ArgReader& item : args.objects("pieces")) {
    SheetPiece piece;
    piece.id = item.string("id");
    piece.width = item.number("width");
    piece.length = item.number("length");
    piece.quantity = item.whole_number_or_null("quantity").value_or(1);
    piece.grain = item.boolean_or("grain", false);
    item.refuse_unknown_keys();
    request.pieces.push_back(std::move(piece));
  }
  request.spacing = args.number("spacing");
  request.margin = args.number("margin");
  const std::string cuts = args.string("cuts");
  request.rotation = args.boolean_or("rotation", false);
  request.time_limit_ms = args.whole_number_or_null("timeLimitMs").value_or(kDefaultTimeLimitMs);
  args.refuse_unknown_keys();
  if (args.refusal()) return answer_refusal(*args.refusal());
  args.release();
  if (cuts == "free") {
    request.cuts = CutStyle::free;
  } else if (cuts == "guillotine") {
    request.cuts = CutStyle::guillotine;
  } else {
    return answer_failure("unknown cuts `" + cuts + "`: use \"free\" or \"guillotine\"");
  }

  const Expected<SheetLayout> layout = lay_out_sheets(request);
  if (!layout) return answer_failure(layout.error());

  nlohmann::ordered_json sheets = nlohmann::ordered_json::array();
  for (const LaidOutSheet& sheet : layout->sheets) {
    nlohmann::ordered_json placements = nlohmann::ordered_json::array();
    for (const PiecePlacement& p : sheet.placements) {
      nlohmann::ordered_json placement;
      placement["id"] = request.pieces[p.piece].id;
      placement["x"] = p.x;
      placement["y"] = p.y;
      placement["width"] = p.width;
      placement["length"] = p.length;
      placement["rotated"] = p.rotated;
      placements.push_back(std::move(placement));
    }
    nlohmann::ordered_json record;
    record["stock"] = sheet.stock;
    record["width"] = sheet.width;
    record["length"] = sheet.length;
    record["usedAreaRatio"] = sheet.used_area_ratio;
    record["placements"] = std::move(placements);
    sheets.push_back(std::move(record));
  }
  nlohmann::ordered_json result;
  result["sheets"] = std::move(sheets);
  return answer_result(std::move(result));
}

}  // namespace kerfwise
