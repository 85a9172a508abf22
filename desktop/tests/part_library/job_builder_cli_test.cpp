// The worked example of the job builder end to end through kerfwise-cli: the drawing is added
// to the Part Library with a scripted file pick, then built with and without an output folder.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "cli_runner.h"
#include "core/text/path_text.h"
#include "temp_folder.h"

namespace kerfwise {
namespace {

using Json = nlohmann::ordered_json;

// The line runs from (2, 3) to (12, 3) and the circle is centred on (7, 8) with radius 2, so the
// extents are 2 to 12 by 3 to 10. Neither corner is at the origin, so a builder that forgot to
// move the drawing would fail the comparisons below.
constexpr std::string_view kWorkedExample =
    "0\nSECTION\n2\nENTITIES\n"
    "0\nLINE\n5\n1A\n8\n0\n10\n2\n20\n3\n11\n12\n21\n3\n"
    "0\nCIRCLE\n5\n1B\n8\n0\n10\n7\n20\n8\n40\n2\n"
    "0\nENDSEC\n0\nEOF\n";

// All calls in one test share one app-data folder, which is how a drawing stored by the first
// command is found by the later builds.
class PartLibraryJobCli : public testing::Test {
 protected:
  // Runs kerfwise-cli with its own Part Library under the temporary folder; answers stdout, and
  // stderr in `error`.
  std::string run(std::vector<std::string> arguments, int expected_status = 0) {
    // The option pair goes in front, so the caller's own list can start with further options or
    // with the command name.
    arguments.insert(arguments.begin(), {"--app-data", path_to_text(folder / "app-data")});
    CliRun result = run_cli(arguments, folder.path());
    // This has to be EXPECT rather than ASSERT, because a fatal assertion can only be used in a
    // function that returns void.
    EXPECT_EQ(result.status, expected_status) << result.err;
    // Each call overwrites `error`, so a test must look at it before the next run.
    error = result.err;
    return result.out;
  }

  // `output_folder` is a Json so that a test can pass either a path or null, which asks for a
  // build without saving.
  std::string build_args(const std::string& key, int quantity, const Json& output_folder) {
    const Json args = {{"customer", "Smith Cabinets"},
                       {"job", "Kitchen"},
                       {"spacing", 3},
                       {"outputFolder", output_folder},
                       {"requests",
                        {{{"libraryKey", key},
                          {"partNumber", "Bracket"},
                          {"quantity", quantity},
                          {"material", "Maple Plywood"}}}}};
    return args.dump();
  }

  TempFolder folder;
  std::string error;
};

TEST_F(PartLibraryJobCli, WorkedExampleGivesExactlyItsNumbers) {
  write_bytes(folder / "Bracket.dxf", kWorkedExample);
  const Json stored = Json::parse(
      run({"--pick", path_to_text(folder / "Bracket.dxf"), "pick_and_store_part_files"}));
  ASSERT_EQ(stored.size(), 1u);
  // The key is taken from the answer, since the builds must name the stored copy by exactly what
  // the library returned.
  const std::string key = stored[0]["libraryKey"];
  EXPECT_EQ(stored[0]["width"], 10);
  EXPECT_EQ(stored[0]["height"], 7);

  const std::string output = path_to_text(folder / "CNC Output");
  const Json three = Json::parse(run({"build_part_library_job", build_args(key, 3, output)}));
  ASSERT_EQ(three.size(), 1u);
  // Each copy is 10 wide and 3 apart, so the left edges fall at 0, 13 and 26. The handles (group
  // 5) of the stored drawing do not appear in the copies.
  const std::string content =
      "0\nSECTION\n2\nENTITIES\n"
      "0\nLINE\n8\n0\n10\n0\n20\n0\n11\n10\n21\n0\n0\nCIRCLE\n8\n0\n10\n5\n20\n5\n40\n2\n"
      "0\nLINE\n8\n0\n10\n13\n20\n0\n11\n23\n21\n0\n0\nCIRCLE\n8\n0\n10\n18\n20\n5\n40\n2\n"
      "0\nLINE\n8\n0\n10\n26\n20\n0\n11\n36\n21\n0\n0\nCIRCLE\n8\n0\n10\n31\n20\n5\n40\n2\n"
      "0\nENDSEC\n0\nEOF\n";
  const std::string path =
      path_to_text(folder / "CNC Output" / "Smith Cabinets" / "Kitchen" / "DXF" /
                   "Smith Cabinets - Kitchen - Part Library - Maple Plywood.dxf");
  // A copy's offset is its cursor minus the drawing's lower-left corner (2, 3): 0 - 2 = -2, 13 - 2
  // = 11 and 26 - 2 = 24, with y at 0 - 3 = -3 throughout.
  EXPECT_EQ(three[0],
            Json({{"material", "Maple Plywood"},
                  {"fileName",
                   "Smith Cabinets - Kitchen - Part Library - Maple "
                   "Plywood.dxf"},
                  {"content", content},
                  {"pieces", 3},
                  {"uniqueParts", 1},
                  {"savedPath", path},
                  {"bytesWritten", content.size()},
                  {"replaced", false},
                  {"copies", Json::array({{{"libraryKey", key}, {"x", -2}, {"y", -3}},
                                          {{"libraryKey", key}, {"x", 11}, {"y", -3}},
                                          {{"libraryKey", key}, {"x", 24}, {"y", -3}}})}}));
  // Comparing raw bytes also shows that saving does not translate line endings.
  EXPECT_EQ(read_bytes(path_from_text(path)), content);

  // Nine copies: the ninth starts the second row at cursor (0, 10).
  const Json nine = Json::parse(run({"build_part_library_job", build_args(key, 9, nullptr)}));
  // The eighth copy starts at 7 * 13 = 91. The ninth returns to x 0, one height plus spacing up,
  // at 7 + 3 = 10, and ENDSEC right after it shows that it is the last.
  const std::string nine_content = nine[0]["content"];
  EXPECT_NE(nine_content.find("0\nLINE\n8\n0\n10\n91\n20\n0\n11\n101\n21\n0\n0\nCIRCLE\n8\n0\n"
                              "10\n96\n20\n5\n40\n2\n0\nLINE\n8\n0\n10\n0\n20\n10\n11\n10\n21\n"
                              "10\n0\nCIRCLE\n8\n0\n10\n5\n20\n15\n40\n2\n0\nENDSEC\n"),
            std::string::npos)
      << nine_content;
  EXPECT_EQ(nine[0]["pieces"], 9);
  EXPECT_EQ(nine[0]["uniqueParts"], 1);
  EXPECT_TRUE(nine[0]["savedPath"].is_null());
  EXPECT_EQ(nine[0]["bytesWritten"], 0);

  // A failure is one line on stderr and exit status 1.
  EXPECT_EQ(run({"build_part_library_job", build_args("gone.dxf", 1, nullptr)}, 1), "");
  // The message names the part number, not the key `gone.dxf`. The quantity is 1 because a request
  // for 0 copies would not be looked up.
  EXPECT_EQ(error, "The stored DXF for part Bracket is missing from the Part Library.\n");
}

}  // namespace
}  // namespace kerfwise
