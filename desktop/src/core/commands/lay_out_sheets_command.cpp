#include "core/commands/commands.h"
#include "core/sheet_layout/lay_out_sheets.h"

namespace kerfwise {

namespace {

nlohmann::ordered_json cut_json(const SheetCut& c) {
  nlohmann::ordered_json cut;
  cut["stage"] = c.stage;
  cut["at"] = c.at;
  cut["along"] = c.along_length ? "length" : "width";
  cut["from"] = {c.x0, c.y0};
  cut["to"] = {c.x1, c.y1};
  cut["repeat"] = c.repeat;
  cut["parent"] = c.parent ? nlohmann::ordered_json(*c.parent) : nlohmann::ordered_json(nullptr);
  cut["inRest"] = c.in_rest;
  cut["trim"] = c.trim;
  cut["times"] = c.times;
  cut["pieces"] = c.pieces;
  cut["rest"] = c.rest;
  return cut;
}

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
  request.stages = args.whole_number_or_null("stages").value_or(3);
  const std::string first_cut = args.string_or_null("firstCut").value_or("either");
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
  if (first_cut == "either") {
    request.first_cut = FirstCut::either;
  } else if (first_cut == "length") {
    request.first_cut = FirstCut::length;
  } else if (first_cut == "width") {
    request.first_cut = FirstCut::width;
  } else {
    return answer_failure("unknown firstCut `" + first_cut +
                          "`: use \"length\", \"width\" or \"either\"");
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
    if (request.cuts == CutStyle::guillotine) {
      nlohmann::ordered_json cuts_list = nlohmann::ordered_json::array();
      for (const SheetCut& c : sheet.cuts) cuts_list.push_back(cut_json(c));
      record["cuts"] = std::move(cuts_list);
      record["stages"] = sheet.stages;
      record["cutCount"] = sheet.cut_count;
      record["cutLength"] = sheet.cut_length;
    }
    sheets.push_back(std::move(record));
  }
  nlohmann::ordered_json result;
  result["sheets"] = std::move(sheets);
  return answer_result(std::move(result));
}

}  // namespace kerfwise
