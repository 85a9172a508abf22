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

}  // namespace
}  // namespace kerfwise
