// Part Library jobs nested on sheets, end to end through kerfwise-cli: shop-like drawings (an
// arched door with a hinge bore, an L-shaped panel on a layer named Sheet, a bracket with a
// label in its own text style and a dashed line, a sketch with no closed outline) are stored,
// built on sheets, and the written sheets are checked by an independent polygon test (ezdxf and
// shapely, tests/readers/ezdxf-nested-sheets.py).
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "cli_runner.h"
#include "core/text/path_text.h"
#include "temp_folder.h"

#ifndef _WIN32
namespace kerfwise {
namespace {

using Json = nlohmann::ordered_json;
namespace fs = std::filesystem;

const fs::path kDrawings = fs::path(KERFWISE_DXF_SAMPLES).parent_path() / "nesting_drawings";
constexpr double kTolerance = 0.01;
// The stored drawings, in the order they are stored, and the part number each is built as.
constexpr const char* kFiles[] = {"arched-door.dxf", "l-panel.dxf", "bracket.dxf",
                                  "open-sketch.dxf", "round-top.dxf"};
constexpr const char* kNumbers[] = {"Door", "L", "Bracket", "Sketch", "Top"};

std::string run_reader(const std::string& script, const fs::path& input) {
  const std::string command =
      "/usr/bin/python3 '" KERFWISE_TEST_READERS "/" + script + "' '" + input.string() + "' 2>&1";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  std::string out;
  if (!pipe) return out;
  char buffer[4096];
  while (const std::size_t n = fread(buffer, 1, sizeof buffer, pipe.get())) out.append(buffer, n);
  return out;
}

class NestedPartJob : public testing::Test {
 protected:
  void SetUp() override {
    std::vector<std::string> arguments{"--app-data", path_to_text(folder / "app-data")};
    for (const char* name : kFiles) {
      arguments.insert(arguments.end(), {"--pick", path_to_text(kDrawings / name)});
    }
    arguments.push_back("pick_and_store_part_files");
    const CliRun stored = run_cli(arguments, folder.path());
    ASSERT_EQ(stored.status, 0) << stored.err;
    for (const Json& record : Json::parse(stored.out)) {
      keys.push_back(record["libraryKey"]);
      ASSERT_TRUE(record["supported"]) << record.dump();
    }
  }

  // Builds `quantities` of the four drawings (in the order above) on one material's sheets.
  CliRun build(const Json& material, const std::vector<int>& quantities, bool cam,
               const std::string& output = "out") {
    Json requests = Json::array();
    for (std::size_t i = 0; i < quantities.size(); ++i) {
      if (quantities[i] == 0) continue;
      requests.push_back({{"libraryKey", keys[i]},
                          {"partNumber", kNumbers[i]},
                          {"quantity", quantities[i]},
                          {"material", "Birch"},
                          {"fileName", kFiles[i]}});
    }
    const Json args = {{"customer", "Smith"},  {"job", "Kitchen"},
                       {"spacing", 0.25},      {"outputFolder", path_to_text(folder / output)},
                       {"requests", requests}, {"dxfForCam", cam},
                       {"nestOnSheets", true}, {"materials", Json::array({material})}};
    return run_cli(
        {"--app-data", path_to_text(folder / "app-data"), "build_part_library_job", args.dump()},
        folder.path());
  }

  // The independent check of every written sheet: its problems, one text each.
  Json check_sheets(const Json& answer, double spacing) {
    Json spec = {{"tolerance", kTolerance}, {"spacing", spacing}, {"sources", Json::object()}};
    for (std::size_t i = 0; i < keys.size(); ++i) {
      spec["sources"][keys[i]] = path_to_text(kDrawings / kFiles[i]);
    }
    spec["files"] = Json::array();
    for (const Json& file : answer) {
      spec["files"].push_back(
          {{"path", file["savedPath"]}, {"copies", file["copies"]}, {"sheet", file["sheet"]}});
    }
    write_bytes(folder / "check.json", spec.dump());
    const std::string out = run_reader("ezdxf-nested-sheets.py", folder / "check.json");
    const Json read = Json::parse(out, nullptr, false);
    EXPECT_FALSE(read.is_discarded()) << out;
    return read;
  }

  TempFolder folder;
  std::vector<std::string> keys;
};

Json material(const std::string& rotation, bool grain, double margin = 0.5) {
  return {{"material", "Birch"},  {"sheet", {{"width", 49}, {"length", 97}}},
          {"margin", margin},     {"spacing", 0.25},
          {"rotation", rotation}, {"grain", grain}};
}

// Every copy inside its sheet less the trim, none nearer another than the spacing, each where
// its answer places it, turned only as the material allows, every file clean under ezdxf's
// audit: in both forms, for each kind of rotation.
TEST_F(NestedPartJob, SheetsHoldEveryCopyApartInsideTheTrimTurnedOnlyAsAllowed) {
  struct Case {
    const char* rotation;
    bool grain;
    bool cam;
    std::set<double> allowed;
  };
  const Case cases[] = {
      {"none", false, false, {0}},
      {"half", false, true, {0, 180}},
      {"quarter", false, false, {0, 90, 180, 270}},
      {"quarter", true, true, {0, 180}},
      {"free", false, true, {0, 30, 60, 90, 120, 150, 180, 210, 240, 270, 300, 330}},
  };
  const std::vector<int> quantities{6, 5, 12, 3};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.rotation) + (c.grain ? " with grain" : "") +
                 (c.cam ? ", DXF for CAM" : ", plain"));
    const std::string output = std::string("out-") + c.rotation + (c.grain ? "-grain" : "");
    const CliRun built = build(material(c.rotation, c.grain), quantities, c.cam, output);
    ASSERT_EQ(built.status, 0) << built.err;
    const Json answer = Json::parse(built.out);
    ASSERT_FALSE(answer.empty());
    std::size_t pieces = 0;
    for (std::size_t k = 0; k < answer.size(); ++k) {
      const Json& file = answer[k];
      EXPECT_EQ(file["sheet"]["index"], k + 1);
      EXPECT_EQ(file["sheet"]["count"], answer.size());
      EXPECT_EQ(file["fileName"], "Smith - Kitchen - Part Library - Birch - Sheet " +
                                      std::to_string(k + 1) + " of " +
                                      std::to_string(answer.size()) + ".dxf");
      EXPECT_EQ(file["pieces"], file["copies"].size());
      pieces += file["copies"].size();
      for (const Json& copy : file["copies"]) {
        EXPECT_TRUE(c.allowed.contains(copy["rotation"].get<double>())) << copy.dump();
      }
      // The sketch has no closed outline: wherever it lies, its sheet says so.
      const bool has_sketch =
          std::any_of(file["copies"].begin(), file["copies"].end(),
                      [&](const Json& copy) { return copy["libraryKey"] == keys[3]; });
      EXPECT_EQ(file.contains("nestedByBox"), has_sketch);
      if (has_sketch) {
        EXPECT_EQ(file["nestedByBox"], Json::array({"Sketch"}));
      }
    }
    EXPECT_EQ(pieces, 26u);
    const Json checked = check_sheets(answer, 0.25);
    EXPECT_EQ(checked["problems"], Json::array());
    EXPECT_EQ(checked["copies"], 26);
  }
}

// A round top flattens to more vertices than the nester works with: it is nested by a slightly
// grown, simpler outline that still holds it, so its copies keep the spacing.
TEST_F(NestedPartJob, OutlinesOfManyVerticesStillKeepTheSpacing) {
  const CliRun built = build(material("quarter", false), {0, 0, 0, 0, 7}, false);
  ASSERT_EQ(built.status, 0) << built.err;
  const Json answer = Json::parse(built.out);
  EXPECT_EQ(answer[0]["nesting"], "outlines");
  const Json checked = check_sheets(answer, 0.25);
  EXPECT_EQ(checked["problems"], Json::array());
  EXPECT_EQ(checked["copies"], 7);
}

// The L-panels' layer is named like the sheet's own: their copies move to PART-Sheet, and only
// the sheet's outline is on SHEET.
TEST_F(NestedPartJob, ADrawingLayerNamedLikeTheSheetsIsRenamedInItsCopies) {
  for (const bool cam : {false, true}) {
    const CliRun built =
        build(material("quarter", false), {0, 2, 0, 0}, cam, cam ? "cam" : "plain");
    ASSERT_EQ(built.status, 0) << built.err;
    const std::string content = Json::parse(built.out)[0]["content"];
    EXPECT_NE(content.find("\n8\nPART-Sheet\n"), std::string::npos);
    EXPECT_EQ(content.find("\n8\nSheet\n"), std::string::npos);
    if (cam) {
      EXPECT_NE(content.find("\n2\nPART-Sheet\n"), std::string::npos);
    }
  }
}

// A drawing that fits the sheet less its trim in no allowed turn refuses the build by name,
// before anything is written; turning it a quarter, where allowed, makes it fit.
TEST_F(NestedPartJob, APartTooLargeForItsSheetRefusesTheBuildByName) {
  struct Case {
    Json material;
    const char* message;  // empty: the build succeeds
  };
  Json narrow = material("none", false, 0);
  narrow["sheet"] = {{"width", 20}, {"length", 14.5}};
  Json trimmed = material("quarter", false, 0.5);
  trimmed["sheet"] = {{"width", 30.5}, {"length", 15.5}};
  Json turned = material("quarter", false, 0);
  turned["sheet"] = {{"width", 31.5}, {"length", 16}};
  Json grain = turned;
  grain["grain"] = true;
  const Case cases[] = {
      {narrow, "Part Door (arched-door.dxf) is too large for a 20 x 14.5 sheet.\n"},
      {trimmed,
       "Part Door (arched-door.dxf) is too large for a 30.5 x 15.5 sheet less its 0.5 trim.\n"},
      {turned, ""},
      {grain, "Part Door (arched-door.dxf) is too large for a 31.5 x 16 sheet.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.material.dump());
    fs::remove_all(folder / "out");
    const CliRun built = build(c.material, {2, 0, 0, 0}, false);
    if (*c.message == '\0') {
      // Nested by its outline, every copy turned a quarter, the first on each sheet too.
      ASSERT_EQ(built.status, 0) << built.err;
      for (const Json& file : Json::parse(built.out)) {
        EXPECT_EQ(file["nesting"], "outlines");
        for (const Json& copy : file["copies"]) {
          EXPECT_TRUE(copy["rotation"] == 90 || copy["rotation"] == 270) << copy.dump();
        }
      }
      continue;
    }
    EXPECT_EQ(built.status, 1);
    EXPECT_EQ(built.err, c.message);
    EXPECT_FALSE(fs::exists(folder / "out"));
  }
}

// A material whose sheet cannot be nested on is refused with one text naming what is wrong.
TEST_F(NestedPartJob, UnusableSheetsAreRefusedWithTheirReason) {
  Json sideways = material("sideways", false);
  Json no_width = material("quarter", false);
  no_width["sheet"].erase("width");
  Json all_trim = material("quarter", false, 8);
  all_trim["sheet"] = {{"width", 16}, {"length", 40}};
  struct Case {
    Json material;
    int status;  // 2: the arguments are refused, 1: the build fails
    std::string message;
  };
  const Case cases[] = {
      {sideways, 2,
       "invalid args `materials` for command `build_part_library_job`: rotation \"sideways\" is "
       "none of \"none\", \"half\", \"quarter\", \"free\"\n"},
      {no_width, 2,
       "invalid args `materials[0].sheet` for command `build_part_library_job`: item 0, member "
       "`width`: missing required key\n"},
      {all_trim, 1, "The sheet of Birch (16 x 40, trim 8) leaves no room to nest on.\n"},
  };
  for (const Case& c : cases) {
    const CliRun built = build(c.material, {1, 0, 0, 0}, false);
    EXPECT_EQ(built.status, c.status);
    EXPECT_EQ(built.err, c.message);
  }
}

// The preview tells the page the size a part is nested by, to mark parts too large for their
// sheet before a build: a closed outline's box, or the drawing's box when it has none.
TEST_F(NestedPartJob, ThePreviewGivesTheOutlinesSize) {
  struct Case {
    std::size_t drawing;
    double width;
    double height;
    bool closed;
  };
  for (const Case& c : {Case{0, 15, 31.5, true}, Case{1, 24, 30, true}, Case{3, 10, 10, false}}) {
    const CliRun preview =
        run_cli({"--app-data", path_to_text(folder / "app-data"), "preview_library_part",
                 Json({{"libraryKey", keys[c.drawing]}}).dump()},
                folder.path());
    ASSERT_EQ(preview.status, 0) << preview.err;
    const Json outline = Json::parse(preview.out)["outline"];
    EXPECT_NEAR(outline["width"].get<double>(), c.width, kTolerance) << keys[c.drawing];
    EXPECT_NEAR(outline["height"].get<double>(), c.height, kTolerance) << keys[c.drawing];
    EXPECT_EQ(outline["closed"], c.closed) << keys[c.drawing];
  }
}

// Without nesting the copies are in rows as before, and the bracket's own text style and
// linetype, which a file without tables cannot define, are left out of its plain copies while
// the CAM form defines them: ezdxf's audit finds nothing to fix in either.
TEST_F(NestedPartJob, RowsJobsOfEitherFormAreCleanUnderTheAudit) {
  for (const bool cam : {false, true}) {
    SCOPED_TRACE(cam ? "DXF for CAM" : "plain");
    const Json args = {{"customer", "Smith"},
                       {"job", "Kitchen"},
                       {"spacing", 0.25},
                       {"outputFolder", nullptr},
                       {"dxfForCam", cam},
                       {"requests",
                        {{{"libraryKey", keys[2]},
                          {"partNumber", "Bracket"},
                          {"quantity", 3},
                          {"material", "Birch"}}}}};
    const CliRun built = run_cli(
        {"--app-data", path_to_text(folder / "app-data"), "build_part_library_job", args.dump()},
        folder.path());
    ASSERT_EQ(built.status, 0) << built.err;
    const Json answer = Json::parse(built.out);
    ASSERT_EQ(answer.size(), 1u);
    EXPECT_FALSE(answer[0].contains("sheet"));
    const std::string content = answer[0]["content"];
    EXPECT_EQ(content.find("\n7\nFancy\n") != std::string::npos, cam);
    EXPECT_EQ(content.find("\n6\nDASHED\n") != std::string::npos, cam);
    write_bytes(folder / "rows.dxf", content);
    const Json read =
        Json::parse(run_reader("ezdxf-part-job.py", folder / "rows.dxf"), nullptr, false);
    ASSERT_FALSE(read.is_discarded());
    EXPECT_EQ(read["problems"], Json::array());
  }
}

}  // namespace
}  // namespace kerfwise
#endif
