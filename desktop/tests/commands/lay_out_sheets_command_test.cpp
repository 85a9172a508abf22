// The sheet-layout command as the page and scripts call it: what it answers, and the one text
// each kind of bad request gets.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "cli_runner.h"
#include "core/commands/command_table.h"
#include "fake_platform.h"
#include "temp_folder.h"

namespace kerfwise {
namespace {

using nlohmann::json;

json good_request() {
  return json::parse(R"({
    "sheets": [{"width": 48, "length": 96}],
    "pieces": [{"id": "door", "width": 17.875, "length": 30.125, "quantity": 4, "grain": true},
               {"id": "side", "width": 23.25, "length": 30, "quantity": 2}],
    "spacing": 0.25, "margin": 0.5, "cuts": "guillotine", "rotation": true, "timeLimitMs": 50
  })");
}

CommandAnswer call(const std::string& args) {
  FakePlatform platform;
  return invoke_command("lay_out_sheets", args, platform);
}

TEST(LayOutSheetsCommand, BadRequestsGetOneTextNamingTheFault) {
  struct Case {
    const char* name;
    json patch;  // merged into the good request
    CommandAnswer::Kind kind;
    std::string error;
  };
  json many = good_request();
  many["pieces"][0]["quantity"] = 50000;
  const Case cases[] = {
      {"no sheets",
       {{"sheets", json::array()}},
       CommandAnswer::Kind::failed,
       "no sheets: give at least one stock sheet"},
      {"zero sheet width",
       {{"sheets", {{{"width", 0}, {"length", 96}}}}},
       CommandAnswer::Kind::failed,
       "sheet 1: width must be greater than 0, found 0"},
      {"offcut quantity zero",
       {{"sheets", {{{"width", 48}, {"length", 96}, {"quantity", 0}}}}},
       CommandAnswer::Kind::failed,
       "sheet 1: quantity must be at least 1, found 0"},
      {"negative piece length",
       {{"pieces", {{{"id", "r3"}, {"width", 10}, {"length", -2}, {"quantity", 1}}}}},
       CommandAnswer::Kind::failed,
       "piece `r3`: length must be greater than 0, found -2"},
      {"zero quantity",
       {{"pieces", {{{"id", "r3"}, {"width", 10}, {"length", 2}, {"quantity", 0}}}}},
       CommandAnswer::Kind::failed,
       "piece `r3`: quantity must be at least 1, found 0"},
      {"fractional quantity",
       {{"pieces", {{{"id", "r3"}, {"width", 10}, {"length", 2}, {"quantity", 1.5}}}}},
       CommandAnswer::Kind::refused,
       "invalid args `pieces` for command `lay_out_sheets`: item 0, member `quantity`: expected "
       "a whole number from 0 to 4294967295, found 1.5"},
      {"piece too large",
       {{"pieces", {{{"id", "r3"}, {"width", 47.25}, {"length", 30}, {"grain", true}}}}},
       CommandAnswer::Kind::failed,
       "piece `r3` (47.25 × 30) is larger than every sheet less its margin (47 × 95)"},
      {"negative spacing",
       {{"spacing", -0.125}},
       CommandAnswer::Kind::failed,
       "spacing must be 0 or more, found -0.125"},
      {"negative margin",
       {{"margin", -1}},
       CommandAnswer::Kind::failed,
       "margin must be 0 or more, found -1"},
      {"unknown cuts",
       {{"cuts", "zigzag"}},
       CommandAnswer::Kind::failed,
       "unknown cuts `zigzag`: use \"free\" or \"guillotine\""},
      {"too many pieces",
       {{"pieces", many["pieces"]}},
       CommandAnswer::Kind::failed,
       "too many pieces: 50002 in all, the most is 50000"},
      {"spacing missing",
       {{"spacing", nullptr}},
       CommandAnswer::Kind::refused,
       "invalid args `spacing` for command `lay_out_sheets`: missing required key"},
      {"a misspelt switch",
       {{"rotate", false}},
       CommandAnswer::Kind::refused,
       "invalid args for command `lay_out_sheets`: unknown key 'rotate'; did you mean "
       "'rotation'?"},
      {"a limit without its unit",
       {{"timeLimit", 50}},
       CommandAnswer::Kind::refused,
       "invalid args for command `lay_out_sheets`: unknown key 'timeLimit'; did you mean "
       "'timeLimitMs'?"},
      {"a key like no other",
       {{"colour", "white"}},
       CommandAnswer::Kind::refused,
       "invalid args for command `lay_out_sheets`: unknown key 'colour'; the keys are 'sheets', "
       "'pieces', 'spacing', 'margin', 'cuts', 'stages', 'firstCut', 'rotation', 'timeLimitMs'"},
      {"four stages",
       {{"stages", 4}},
       CommandAnswer::Kind::failed,
       "stages must be 2, 3 or 0 (no limit), found 4"},
      {"one stage",
       {{"stages", 1}},
       CommandAnswer::Kind::failed,
       "stages must be 2, 3 or 0 (no limit), found 1"},
      {"negative stages",
       {{"stages", -2}},
       CommandAnswer::Kind::refused,
       "invalid args `stages` for command `lay_out_sheets`: expected a whole number from 0 to "
       "4294967295, found -2"},
      {"unknown first cut",
       {{"firstCut", "across"}},
       CommandAnswer::Kind::failed,
       "unknown firstCut `across`: use \"length\", \"width\" or \"either\""},
      {"a first cut that is no text",
       {{"firstCut", 1}},
       CommandAnswer::Kind::refused,
       "invalid args `firstCut` for command `lay_out_sheets`: expected a string or null, found a "
       "number"},
      {"a grain piece wider than the sheet across its two-stage rips",
       {{"stages", 2},
        {"firstCut", "length"},
        {"pieces", {{{"id", "r3"}, {"width", 47.5}, {"length", 30}, {"grain", true}}}}},
       CommandAnswer::Kind::failed,
       "piece `r3` (47.5 × 30) is larger than every sheet less its margin (47 × 95)"},
      {"a misspelt piece member",
       {{"pieces", {{{"id", "r3"}, {"width", 10}, {"length", 2}, {"grian", true}}}}},
       CommandAnswer::Kind::refused,
       "invalid args `pieces` for command `lay_out_sheets`: item 0: unknown key 'grian'; did you "
       "mean 'grain'?"},
      {"a misspelt sheet member",
       {{"sheets", {{{"width", 48}, {"length", 96}, {"qty", 2}}}}},
       CommandAnswer::Kind::refused,
       "invalid args `sheets` for command `lay_out_sheets`: item 0: unknown key 'qty'; the keys "
       "are 'width', 'length', 'quantity', 'price'"},
      {"a negative price",
       {{"sheets", {{{"width", 48}, {"length", 96}, {"price", -1}}}}},
       CommandAnswer::Kind::failed,
       "sheet 1: price must be 0 or more, found -1"},
      {"a price on some stock only",
       {{"sheets",
         {{{"width", 48}, {"length", 96}}, {{"width", 60}, {"length", 120}, {"price", 80}}}}},
       CommandAnswer::Kind::failed,
       "sheet 1 has no price but sheet 2 has one: give every stock a price, or none"},
      {"two pieces of one id",
       {{"pieces",
         {{{"id", "r3"}, {"width", 10}, {"length", 2}},
          {{"id", "r4"}, {"width", 10}, {"length", 2}},
          {{"id", "r3"}, {"width", 12}, {"length", 2}}}}},
       CommandAnswer::Kind::failed,
       "pieces 1 and 3 share the id `r3`: give every piece its own"},
      {"a sheet too large for its area",
       {{"sheets", {{{"width", 1e200}, {"length", 1e200}}}}},
       CommandAnswer::Kind::failed,
       "sheet 1: 1e+200 × 1e+200 is too large to take its area"},
      {"a piece too large for its area",
       {{"pieces", {{{"id", "r3"}, {"width", 1e300}, {"length", 1e10}}}}},
       CommandAnswer::Kind::failed,
       "piece `r3`: 1e+300 × 1e+10 is too large to take its area"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    json request = good_request();
    request.merge_patch(c.patch);
    if (c.patch.contains("spacing") && c.patch["spacing"].is_null()) request.erase("spacing");
    const CommandAnswer answer = call(request.dump());
    EXPECT_EQ(answer.kind, c.kind);
    EXPECT_EQ(answer.error, c.error);
    EXPECT_TRUE(answer.result.is_null());
  }
}

// Each limit stops the parse where it is passed, so a request far over them never stands in
// memory whole; the texts name the limit.
TEST(LayOutSheetsCommand, RequestsAreBoundedBeforeTheyAreParsedWhole) {
  const std::string where = "invalid args for command `lay_out_sheets`: ";
  std::string too_long = good_request().dump();
  too_long.insert(too_long.size() - 1,
                  ", \"padding\": \"" + std::string(64 * 1024 * 1024, ' ') + "\"");
  EXPECT_EQ(call(too_long).error, where + "the arguments are larger than 64 MiB");

  json too_many = good_request();
  too_many["pieces"] = json::array();
  for (int i = 0; i <= 50000; ++i) {
    too_many["pieces"].push_back({{"id", std::to_string(i)}, {"width", 1}, {"length", 1}});
  }
  EXPECT_EQ(call(too_many.dump()).error, where + "`pieces`: more than 50000 items in one array");

  json too_wide = good_request();
  json members = json::object();
  for (int i = 0; i <= 50000; ++i) members["m" + std::to_string(i)] = i;
  too_wide["sheets"][0]["extra"] = members;
  EXPECT_EQ(call(too_wide.dump()).error, where + "`sheets`: more than 50000 items in one object");

  json too_deep = good_request();
  too_deep["pieces"] = json::array();
  for (int i = 0; i < 40000; ++i) {
    too_deep["pieces"].push_back(
        {{"id", std::to_string(i)},
         {"width", 1},
         {"length", 1},
         {"notes", json::array({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17})}});
  }
  EXPECT_EQ(call(too_deep.dump()).error, where + "more than 800000 values in all");

  EXPECT_EQ(call("{\"sheets\": [").error, where + "the arguments are not valid JSON");
}

TEST(LayOutSheetsCommand, KerfwiseCliStopsReadingATextTooLong) {
  TempFolder folder;
  const CliRun run =
      run_cli({"lay_out_sheets", "-"}, folder.path(), std::string(64 * 1024 * 1024 + 1, ' '));
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err,
            "invalid args for command `lay_out_sheets`: the arguments are larger than 64 MiB\n");
}

TEST(LayOutSheetsCommand, KerfwiseCliReadsTheRequestFromStandardInput) {
  TempFolder folder;
  const CliRun run = run_cli({"lay_out_sheets", "-"}, folder.path(), good_request().dump());
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  const json answer = json::parse(run.out);
  ASSERT_EQ(answer["sheets"].size(), 1u);
  const json& sheet = answer["sheets"][0];
  EXPECT_EQ(sheet["stock"], 0);
  EXPECT_EQ(sheet["width"], 48);
  EXPECT_EQ(sheet["length"], 96);
  EXPECT_NEAR(sheet["usedAreaRatio"].get<double>(),
              (4 * 17.875 * 30.125 + 2 * 23.25 * 30) / (48 * 96), 1e-12);
  ASSERT_EQ(sheet["placements"].size(), 6u);
  int doors = 0;
  for (const json& p : sheet["placements"]) {
    EXPECT_EQ(p.size(), 6u) << p.dump();
    EXPECT_GE(p["x"].get<double>(), 0.5);
    EXPECT_GE(p["y"].get<double>(), 0.5);
    if (p["id"] == "door") {
      ++doors;
      EXPECT_EQ(p["rotated"], false);
      EXPECT_EQ(p["width"], 17.875);
      EXPECT_EQ(p["length"], 30.125);
    }
  }
  EXPECT_EQ(doors, 4);
}

// The cut list as the page reads it: every entry's keys, the first stage ripping along the
// length as asked, every placement among the cuts' pieces, and the sheet's figures from its
// cuts.
TEST(LayOutSheetsCommand, KerfwiseCliAnswersEachGuillotineSheetsCuts) {
  TempFolder folder;
  json request = good_request();
  request["stages"] = 2;
  request["firstCut"] = "length";
  const CliRun run = run_cli({"lay_out_sheets", "-"}, folder.path(), request.dump());
  ASSERT_EQ(run.status, 0) << run.err;
  const json sheet = json::parse(run.out)["sheets"][0];
  const json& cuts = sheet["cuts"];
  ASSERT_TRUE(cuts.is_array());
  std::uint64_t count = 0;
  double length = 0;
  std::vector<int> yielded(sheet["placements"].size(), 0);
  for (std::size_t k = 0; k < cuts.size(); ++k) {
    const json& c = cuts[k];
    SCOPED_TRACE(c.dump());
    std::vector<std::string> keys;
    for (const auto& [key, value] : c.items()) keys.push_back(key);
    // Parsed back, the keys come in their sorted order.
    EXPECT_EQ(keys, (std::vector<std::string>{"along", "at", "from", "inRest", "parent", "pieces",
                                              "repeat", "rest", "stage", "times", "to", "trim"}));
    // The margin is trimmed first, by four cuts; the rips run along the length.
    EXPECT_EQ(c["stage"] == 0, k < 4);
    if (c["stage"] == 1) {
      EXPECT_EQ(c["along"], "length");
    }
    EXPECT_LE(c["stage"].get<int>(), c["trim"] ? 3 : 2);
    EXPECT_TRUE(c["parent"].is_null() || c["parent"].get<std::size_t>() < k);
    const double dx = c["to"][0].get<double>() - c["from"][0].get<double>();
    const double dy = c["to"][1].get<double>() - c["from"][1].get<double>();
    count += c["times"].get<std::uint64_t>();
    length += c["times"].get<double>() * (dx + dy);
    // Every piece lies in what some cut takes off or leaves.
    for (const char* list : {"pieces", "rest"}) {
      for (const json& p : c[list]) ++yielded[p.get<std::size_t>()];
    }
  }
  EXPECT_LE(sheet["stages"].get<int>(), 2);
  EXPECT_EQ(sheet["cutCount"], count);
  EXPECT_NEAR(sheet["cutLength"].get<double>(), length, 1e-9);
  for (std::size_t i = 0; i < yielded.size(); ++i) EXPECT_GE(yielded[i], 1) << "placement " << i;

  request["cuts"] = "free";
  const CliRun free = run_cli({"lay_out_sheets", "-"}, folder.path(), request.dump());
  ASSERT_EQ(free.status, 0) << free.err;
  EXPECT_FALSE(json::parse(free.out)["sheets"][0].contains("cuts"));
}

}  // namespace
}  // namespace kerfwise
