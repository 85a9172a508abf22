/*
 * Runs the preview command on DXF files placed in the part library folder and checks what it
 * answers. Each test gets a fresh temporary folder that serves as the fake platform's app data,
 * puts files in its part-library subfolder and invokes the command by name with JSON arguments.
 * For real drawings the returned path data is taken apart into points, which must lie inside the
 * returned view box. Files that cannot be read must give exact error texts. The last test goes
 * through the store command instead and looks at the units in its records.
 */
#include "core/part_library/part_preview.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "core/commands/command_table.h"
#include "fake_platform.h"
#include "system_error_texts.h"
#include "temp_folder.h"

namespace kerfwise {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

// The end points of every M, L and A command of SVG path data (A: its last two numbers).
std::vector<std::array<double, 2>> end_points(const std::string& path) {
  std::vector<std::array<double, 2>> points;
  std::size_t at = 0;
  while (at < path.size()) {
    const char command = path[at++];
    if (command == 'Z') continue;
    // An A command carries two radii, a rotation and two flags before its end point, so "A5 5 0 0
    // 1 10 0" gives seven numbers and the point (10, 0).
    const int count = command == 'A' ? 7 : 2;
    std::vector<double> numbers;
    for (int i = 0; i < count; ++i) {
      char* end = nullptr;
      numbers.push_back(std::strtod(path.c_str() + at, &end));
      at = static_cast<std::size_t>(end - path.c_str());
      // strtod skips blanks before a number, but a blank after the last number would be taken for
      // the next command letter if it stayed.
      if (at < path.size() && path[at] == ' ') ++at;
    }
    points.push_back({numbers[count - 2], numbers[count - 1]});
  }
  return points;
}

class StoredPartPreview : public testing::Test {
 protected:
  void SetUp() override { platform_.app_data = folder_.path(); }

  // Stores a sample under its own name, as the store would under a key.
  void store_sample(const std::string& name) {
    fs::create_directories(folder_ / "part-library");
    // copy_file fails when the target exists, so a test can store a sample only once. The
    // unchanged file name then serves as the library key.
    fs::copy_file(fs::path(KERFWISE_DXF_SAMPLES) / name, folder_ / "part-library" / name);
  }

  CommandAnswer preview(const std::string& key) {
    return invoke_command("preview_library_part", Json{{"libraryKey", key}}.dump(), platform_);
  }

  TempFolder folder_;
  FakePlatform platform_;
};

// Real drawings: what each one draws, and every end point of its outline inside the view box
// (the extents), which a Y turned the wrong way or a misplaced centre would leave.
TEST_F(StoredPartPreview, RealDrawingsDrawInsideTheirExtents) {
  struct Expectation {
    bool complete;
    std::vector<std::string> not_drawn;
    std::string must_contain;  // a path command the drawing needs
  };
  const std::map<std::string, Expectation> samples = {
      {"dxfjs__squareandcircle.dxf", {true, {}, "A"}},
      {"dxfjs__circlesellipsesarcs.dxf", {true, {}, "A"}},
      {"dxfjs__lwpolylines.dxf", {true, {}, "L"}},
      {"dxfparser__polylines.dxf", {true, {}, "L"}},
      {"dxfparser__arcs-as-splines.dxf", {true, {}, "L"}},
      {"jbview__Gear_Sample-iss4.DXF", {true, {}, "L"}},
      {"jbview__HFP1JZ.dxf", {false, {"DIMENSION"}, "A"}},
      {"dxfjs__hatches.dxf", {false, {"HATCH"}, "L"}},
  };
  for (const auto& [name, expected] : samples) {
    store_sample(name);
    const CommandAnswer answer = preview(name);
    ASSERT_EQ(answer.kind, CommandAnswer::Kind::ok) << name << ": " << answer.error;
    const Json& result = answer.result;
    EXPECT_EQ(result["complete"], expected.complete) << name;
    EXPECT_EQ(result["notDrawn"].get<std::vector<std::string>>(), expected.not_drawn) << name;
    const std::string path = result["path"];
    EXPECT_NE(path.find(expected.must_contain), std::string::npos) << name;

    const double min_x = result["minX"];
    const double min_y = result["minY"];
    const double width = result["width"];
    const double height = result["height"];
    ASSERT_GT(width, 0) << name;
    // A thousandth of the longer side leaves room for rounding: 0.2 for a drawing of 200 by 50.
    const double slack = 1e-3 * std::max(width, height);
    const auto points = end_points(path);
    // With no points the loop below would check nothing and pass.
    ASSERT_FALSE(points.empty()) << name;
    for (const auto& [x, y] : points) {
      ASSERT_GE(x, min_x - slack) << name;
      ASSERT_LE(x, min_x + width + slack) << name;
      ASSERT_GE(y, min_y - slack) << name;
      ASSERT_LE(y, min_y + height + slack) << name;
    }
  }
}

TEST_F(StoredPartPreview, MissingUnreadableAndOutsideKeysFail) {
  fs::create_directories(folder_ / "part-library");
  write_bytes(folder_ / "part-library" / "Latin.dxf",
              "0\nSECTION\n2\nENTITIES\n0\nTEXT\n1\nK\xF6ln\n");
  // The section is there but holds no entity, which is answered with the text for a missing
  // section.
  write_bytes(folder_ / "part-library" / "Empty.dxf", "0\nSECTION\n2\nENTITIES\n0\nENDSEC\n");
  // Lies one level above part-library, where "../victim.dxf" would lead if the key were joined to
  // the folder as it is. The answer would then not be the missing-file error expected below.
  write_bytes(folder_ / "victim.dxf", "0\nSECTION\n2\nENTITIES\n0\nLINE\n0\nENDSEC\n");

  struct Case {
    std::string key;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"Gone.dxf", "Could not read Gone.dxf: " + system_error_text(SystemError::missing_file)},
      {"Latin.dxf", "Could not read Latin.dxf: stream did not contain valid UTF-8"},
      {"Empty.dxf", "Empty.dxf: No ENTITIES section was found in this DXF."},
      // Made safe before use: it names a file inside the folder, which is not there.
      {"../victim.dxf",
       "Could not read _victim.dxf: " + system_error_text(SystemError::missing_file)},
  };
  for (const Case& c : cases) {
    const CommandAnswer answer = preview(c.key);
    ASSERT_EQ(answer.kind, CommandAnswer::Kind::failed) << c.key;
    EXPECT_EQ(answer.error, c.error);
  }
  // A key of the wrong JSON type is refused as a bad argument, a different kind of answer from the
  // failures above, where the argument is sound and the file is not.
  const CommandAnswer refused =
      invoke_command("preview_library_part", R"({"libraryKey":7})", platform_);
  EXPECT_EQ(refused.kind, CommandAnswer::Kind::refused);
}

// What the store reports about units, from the samples' own headers.
TEST_F(StoredPartPreview, StoredRecordsCarryTheDrawingUnits) {
  const std::map<std::string, std::string> units = {
      {"dxfjs__squareandcircle.dxf", "mm"},   {"dxfjs__issue53.dxf", "in"},
      {"ezdxf__text_alignments.dxf", "m"},    {"dxfjs__supported_entities.dxf", ""},
      {"dxfparser__arcs-as-splines.dxf", ""},
  };
  for (const auto& [name, expected] : units) {
    // The picks take the place of a file dialog. One file is picked in each round, so its record
    // is the first in the answer.
    platform_.picks = {fs::path(KERFWISE_DXF_SAMPLES) / name};
    const CommandAnswer answer = invoke_command("pick_and_store_part_files", "{}", platform_);
    ASSERT_EQ(answer.kind, CommandAnswer::Kind::ok) << name << ": " << answer.error;
    EXPECT_EQ(answer.result[0]["units"], expected) << name;
  }
}

}  // namespace
}  // namespace kerfwise
