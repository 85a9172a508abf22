// build_part_library_job through the command table, on stored copies in a temporary Part
// Library folder.
#include "core/part_library/job_builder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "core/commands/command_table.h"
#include "core/dxf/drawing_analysis.h"
#include "core/files/file_io.h"
#include "fake_platform.h"
#include "system_error_texts.h"
#include "temp_folder.h"

namespace kerfwise {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

// A LINE from (2, 3) to (12, 3) and a CIRCLE at (7, 8) with radius 2, both carrying handles:
// extents (2, 3) to (12, 10), width 10, height 7.
constexpr std::string_view kWorkedExample =
    "0\nSECTION\n2\nENTITIES\n"
    "0\nLINE\n5\n1A\n330\n1F\n8\n0\n10\n2\n20\n3\n11\n12\n21\n3\n"
    "0\nCIRCLE\n5\n1B\n8\n0\n10\n7\n20\n8\n40\n2\n"
    "0\nENDSEC\n0\nEOF\n";

// Builds the text expected for one placed copy of the worked example. The line is level, so one
// `y` serves both of its ends, and the radius stays 2 because moving a copy does not scale it.
// Arguments are strings so that the comparison also fixes how numbers are written, such as "0" and
// not "0.0".
std::string copy_text(std::string_view x1, std::string_view y, std::string_view x2,
                      std::string_view cx, std::string_view cy) {
  return "0\nLINE\n8\n0\n10\n" + std::string(x1) + "\n20\n" + std::string(y) + "\n11\n" +
         std::string(x2) + "\n21\n" + std::string(y) + "\n0\nCIRCLE\n8\n0\n10\n" + std::string(cx) +
         "\n20\n" + std::string(cy) + "\n40\n2\n";
}

// DXF text alternates a group code line with a value line. Both are kept as untrimmed text, so
// padding and number format stay visible to the tests.
struct Pair {
  std::string code;
  std::string value;
};

// Splits by newline only and takes two lines per step. It relies on an even number of lines, each
// ending in a newline, the last one included, as the `EOF` line of built content does.
std::vector<Pair> pairs_of(const std::string& text) {
  std::vector<Pair> pairs;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t code_end = text.find('\n', at);
    const std::size_t value_end = text.find('\n', code_end + 1);
    pairs.push_back(
        {text.substr(at, code_end - at), text.substr(code_end + 1, value_end - code_end - 1)});
    at = value_end + 1;
  }
  return pairs;
}

// The values of `code` in every entity of type `type`, in order.
std::vector<std::string> values_of(const std::string& text, std::string_view type,
                                   std::string_view code) {
  std::vector<std::string> values;
  std::string current;
  for (const Pair& pair : pairs_of(text)) {
    // A code 0 pair opens the next entity, and its name then applies to the pairs that follow
    // until another code 0. The name is compared exactly, so a lower-case `line` is not found
    // under "LINE".
    if (pair.code == "0") current = pair.value;
    // A code that repeats inside one entity adds a value each time, so a polyline gives one entry
    // per vertex.
    if (current == type && pair.code == code) values.push_back(pair.value);
  }
  return values;
}

// Runs the command against a fake platform whose app-data folder lies in a temporary folder. A
// test stores drawings with `store`, forms arguments with `request` and `job`, and then calls
// `build`, `build_error` or `invoke` depending on whether it expects success, a failed build or
// refused arguments.
class PartLibraryJobBuild : public testing::Test {
 protected:
  // The library folder is made up front because `store` writes straight into it.
  PartLibraryJobBuild() {
    platform_.app_data = root_ / "app-data";
    fs::create_directories(library());
  }

  // This path has to match the place where the builder looks below `platform_.app_data`; otherwise
  // each stored drawing would be reported as missing.
  fs::path library() const { return root_ / "app-data" / "part-library"; }
  // The folder is deliberately not created here, so a test can show that nothing was saved by
  // checking that it does not exist.
  fs::path output() const { return root_ / "output"; }

  void store(const std::string& key, std::string_view text) { write_bytes(library() / key, text); }

  // Arguments travel as JSON text, so they pass through the same parsing and checking as those of
  // a real caller.
  CommandAnswer invoke(const Json& args) {
    return invoke_command("build_part_library_job", args.dump(), platform_);
  }

  // Builds and expects success.
  Json build(const Json& args) {
    const CommandAnswer answer = invoke(args);
    EXPECT_EQ(answer.kind, CommandAnswer::Kind::ok) << answer.error;
    return answer.result;
  }

  // Expects `failed`, which is a build that started and could not finish. Arguments of the wrong
  // type or range answer `refused` instead and need `invoke`.
  std::string build_error(const Json& args) {
    const CommandAnswer answer = invoke(args);
    EXPECT_EQ(answer.kind, CommandAnswer::Kind::failed) << answer.result.dump();
    return answer.error;
  }

  static Json request(std::string key, std::string part, std::uint32_t quantity,
                      std::string material) {
    return {
        {"libraryKey", key}, {"partNumber", part}, {"quantity", quantity}, {"material", material}};
  }

  // A braced list of requests is always the array: a list of one Json would otherwise be that
  // one object to clang, whose reading of such braces differs from GCC's.
  static Json job(std::initializer_list<Json> requests, double spacing = 3,
                  Json output_folder = nullptr, std::string customer = "Smith Cabinets",
                  std::string job_name = "Kitchen") {
    // Wrapping the list in a vector forces a JSON array and selects the overload below. Passing
    // `requests` on as it is would call this same function again.
    return job(Json(std::vector<Json>(requests)), spacing, std::move(output_folder),
               std::move(customer), std::move(job_name));
  }

  static Json job(Json requests, double spacing = 3, Json output_folder = nullptr,
                  std::string customer = "Smith Cabinets", std::string job_name = "Kitchen") {
    // `spacing` is a double here, so a default job is sent with 3.0. Tests that need another JSON
    // type replace the member afterwards.
    return {{"customer", customer},
            {"job", job_name},
            {"spacing", spacing},
            {"outputFolder", output_folder},
            {"requests", requests}};
  }

  TempFolder root_;
  FakePlatform platform_;
};

// Covers the whole record for a build that is not saved, including the order of its members.
TEST_F(PartLibraryJobBuild, WorkedExampleGivesExactlyItsNumbers) {
  store("1-0-Bracket.dxf", kWorkedExample);
  const Json records = build(job({request("1-0-Bracket.dxf", "Bracket", 3, "Maple Plywood")}));
  ASSERT_EQ(records.size(), 1u);
  const Json& record = records[0];
  // In the stored drawing the circle's centre lies 5 right of and 5 above the lower-left corner (7
  // - 2 and 8 - 3). It therefore lands at x 5, 18 and 31 when the cursor is at 0, 13 and 26.
  EXPECT_EQ(record["content"], "0\nSECTION\n2\nENTITIES\n" + copy_text("0", "0", "10", "5", "5") +
                                   copy_text("13", "0", "23", "18", "5") +
                                   copy_text("26", "0", "36", "31", "5") + "0\nENDSEC\n0\nEOF\n");
  std::vector<std::string> members;
  // The names are collected in sequence because `ordered_json` keeps insertion order, which makes
  // the member order part of what is tested.
  for (const auto& item : record.items()) members.push_back(item.key());
  EXPECT_EQ(members,
            (std::vector<std::string>{"material", "fileName", "content", "pieces", "uniqueParts",
                                      "savedPath", "bytesWritten", "replaced", "copies"}));
  // The offsets that put each copy's lower-left corner on the cursor.
  EXPECT_EQ(record["copies"], Json::parse(R"([{"libraryKey":"1-0-Bracket.dxf","x":-2,"y":-3},
    {"libraryKey":"1-0-Bracket.dxf","x":11,"y":-3},{"libraryKey":"1-0-Bracket.dxf","x":24,"y":-3}])"));
  EXPECT_EQ(record["material"], "Maple Plywood");
  EXPECT_EQ(record["fileName"], "Smith Cabinets - Kitchen - Part Library - Maple Plywood.dxf");
  EXPECT_EQ(record["pieces"], 3);
  EXPECT_EQ(record["uniqueParts"], 1);
  EXPECT_TRUE(record["savedPath"].is_null());
  EXPECT_EQ(record["bytesWritten"], 0);
  EXPECT_EQ(record["replaced"], false);
  // With a null output folder the build must not even create an empty folder.
  EXPECT_FALSE(fs::exists(output()));
}

// Placement runs on across requests of one material: a new part continues the current row, and
// only the eighth copy ends it.
TEST_F(PartLibraryJobBuild, RowsOfEightStackUpwardsAndConsecutivePartsShareRows) {
  store("a.dxf", kWorkedExample);
  // A 4 by 1 rectangle outline drawn from (100, 50).
  store("b.dxf",
        "0\nSECTION\n2\nENTITIES\n0\nLWPOLYLINE\n90\n2\n10\n100\n20\n50\n10\n104\n20\n51\n"
        "0\nENDSEC\n0\nEOF\n");

  // With spacing 3 the step is 13, so eight copies reach x 91 and the ninth starts again at x 0, y
  // 7 + 3 = 10.
  const Json nine = build(job({request("a.dxf", "A", 9, "MDF")}));
  const std::string content = nine[0]["content"];
  EXPECT_EQ(values_of(content, "LINE", "10"),
            (std::vector<std::string>{"0", "13", "26", "39", "52", "65", "78", "91", "0"}));
  EXPECT_EQ(values_of(content, "LINE", "20"),
            (std::vector<std::string>{"0", "0", "0", "0", "0", "0", "0", "0", "10"}));
  EXPECT_EQ(nine[0]["pieces"], 9);

  // Twelve of A and four of B: a row of eight A, then four A and four B (spacing 0.5).
  const Json mixed =
      build(job({request("a.dxf", "A", 12, "MDF"), request("b.dxf", "B", 4, "MDF")}, 0.5));
  const std::string mixed_content = mixed[0]["content"];
  const std::vector<std::string> a_x = values_of(mixed_content, "LINE", "10");
  const std::vector<std::string> a_y = values_of(mixed_content, "LINE", "20");
  // The first eight values belong to row one and are skipped. The rest step by 10 + 0.5 = 10.5.
  EXPECT_EQ(std::vector<std::string>(a_x.begin() + 8, a_x.end()),
            (std::vector<std::string>{"0", "10.5", "21", "31.5"}));
  // Row two starts one height of A plus the spacing up: 7 + 0.5 = 7.5.
  EXPECT_EQ(a_y.back(), "7.5");
  // The four A end at cursor 4 * 10.5 = 42, where B begins. B is 4 wide and steps by 4.5, so its
  // left and right vertices are 42 and 46, then 46.5 and 50.5, and so on.
  EXPECT_EQ(values_of(mixed_content, "LWPOLYLINE", "10"),
            (std::vector<std::string>{"42", "46", "46.5", "50.5", "51", "55", "55.5", "59.5"}));
  EXPECT_EQ(values_of(mixed_content, "LWPOLYLINE", "20"),
            (std::vector<std::string>{"7.5", "8.5", "7.5", "8.5", "7.5", "8.5", "7.5", "8.5"}));
  EXPECT_EQ(mixed[0]["pieces"], 16);
  // The copies name their drawings in file order; the first B sits after four A in row two.
  const Json& copies = mixed[0]["copies"];
  ASSERT_EQ(copies.size(), 16u);
  EXPECT_EQ(copies[11]["libraryKey"], "a.dxf");
  // B was drawn from (100, 50), so its first offset is 42 - 100 = -58 and 7.5 - 50 = -42.5.
  EXPECT_EQ(copies[12], Json::parse(R"({"libraryKey":"b.dxf","x":-58,"y":-42.5})"));
  EXPECT_EQ(mixed[0]["uniqueParts"], 2);
}

// A point has no width, so the distance between two copies shows the smallest part width and the
// smallest spacing directly.
TEST_F(PartLibraryJobBuild, SpacingAndSinglePointDrawings) {
  store("point.dxf", "0\nSECTION\n2\nENTITIES\n0\nPOINT\n10\n5\n20\n5\n0\nENDSEC\n0\nEOF\n");
  // A width of 0 counts as 0.01, and a spacing below 0.25 is raised to 0.25. So 0, -4 and 0.1 all
  // give 0.01 + 0.25 = 0.26, while 1.5 is kept and gives 1.51.
  const struct {
    Json spacing;
    std::vector<std::string> x;
  } cases[] = {
      {3, {"0", "3.01"}},   {0, {"0", "0.26"}},   {-4, {"0", "0.26"}},
      {0.1, {"0", "0.26"}}, {1.5, {"0", "1.51"}},
  };
  for (const auto& c : cases) {
    Json args = job({request("point.dxf", "P", 2, "MDF")});
    // The member is overwritten as Json so that whole numbers reach the command as integers, not
    // as the doubles `job` would make of them.
    args["spacing"] = c.spacing;
    const Json records = build(args);
    EXPECT_EQ(values_of(records[0]["content"], "POINT", "10"), c.x) << c.spacing;
  }
  // Not reachable through JSON, but the builder still never places copies at infinity.
  kerfwise::PartLibraryJob direct{"C",
                                  "J",
                                  std::numeric_limits<double>::infinity(),
                                  std::nullopt,
                                  {{"point.dxf", "P", 2, "MDF"}}};
  // This calls the builder directly, past the argument parsing. An infinite spacing falls back to
  // 3, hence the second point at 3.01.
  const Expected<std::vector<GeneratedFile>> files = build_part_library_job(direct, platform_);
  ASSERT_TRUE(files) << files.error();
  EXPECT_EQ(values_of((*files)[0].content, "POINT", "10"), (std::vector<std::string>{"0", "3.01"}));
}

// Requests are grouped by their trimmed material, and letter case keeps groups apart even though
// it does not keep file names apart.
TEST_F(PartLibraryJobBuild, MaterialGroupsInByteOrderWithTheirFileNames) {
  store("a.dxf", kWorkedExample);
  // Eight requests make four records. The no-break space is trimmed like an ordinary blank, so
  // both spellings of Maple Plywood join. The two blank materials join the explicit "Unspecified",
  // and the Birch request for 0 copies leaves no record at all.
  const Json records =
      build(job({request("a.dxf", "A", 1, "Maple Plywood"), request("a.dxf", "A", 2, "MDF"),
                 request("a.dxf", "A", 1, " Maple Plywood\u00a0"), request("a.dxf", "A", 1, "   "),
                 request("a.dxf", "A", 1, ""), request("a.dxf", "A", 1, "Unspecified"),
                 request("a.dxf", "A", 0, "Birch"), request("a.dxf", "A", 4, "mdf")}));
  std::vector<std::tuple<std::string, std::string, int, int>> summary;
  for (const Json& record : records) {
    summary.emplace_back(record["material"], record["fileName"], record["pieces"],
                         record["uniqueParts"]);
  }
  // Byte order puts capitals before small letters, so "MDF" precedes "Maple Plywood" (D before a)
  // and "mdf" comes last. `uniqueParts` counts requests, not different drawings: Maple Plywood has
  // 2 although both name a.dxf and part A.
  EXPECT_EQ(
      summary,
      (std::vector<std::tuple<std::string, std::string, int, int>>{
          {"MDF", "Smith Cabinets - Kitchen - Part Library - MDF.dxf", 2, 1},
          {"Maple Plywood", "Smith Cabinets - Kitchen - Part Library - Maple Plywood.dxf", 2, 2},
          {"Unspecified", "Smith Cabinets - Kitchen - Part Library - Unspecified.dxf", 3, 3},
          // On a disk that ignores letter case this would replace the MDF file.
          {"mdf", "Smith Cabinets - Kitchen - Part Library - mdf (2).dxf", 4, 1},
      }));
}

TEST_F(PartLibraryJobBuild, CoordinatesThatDoNotParseStayAndHandlesAreDropped) {
  // The drawing mixes handle groups, which must go, with groups that must stay, such as 100 and
  // 370. It also has a lower-case entity name, padded numbers, and a text group 1 whose value
  // looks like a coordinate.
  store("odd.dxf",
        "0\nSECTION\n2\nENTITIES\n"
        "0\nline\n5\n2F\n105\n30\n330\n1F\n340\n20\n360\n21\n369\n22\n100\nAcDbLine\n370\n-1\n"
        "8\n  Layer A\n10\n1,5\n20\n  12.5\n11\n4\n21\n  2.5e1  \n1\n  12.5\n"
        "0\nENDSEC\n0\nEOF\n");
  const Json records = build(job({request("odd.dxf", "Odd", 2, "MDF")}));
  // Extents: X only from 11 = 4 (1,5 does not parse), Y from 12.5 to 25; spacing 3.
  EXPECT_EQ(records[0]["content"],
            "0\nSECTION\n2\nENTITIES\n"
            "0\nline\n100\nAcDbLine\n370\n-1\n8\n  Layer A\n10\n1,5\n20\n0\n11\n0\n21\n12.5\n"
            "1\n  12.5\n"
            "0\nline\n100\nAcDbLine\n370\n-1\n8\n  Layer A\n10\n1,5\n20\n0\n11\n3.01\n21\n12.5\n"
            "1\n  12.5\n"
            "0\nENDSEC\n0\nEOF\n");
}

// A not-a-number coordinate measures nothing and cannot be moved: it stays as stored, while
// the entity's other coordinates move.
TEST_F(PartLibraryJobBuild, NotANumberCoordinatesStayAsStored) {
  store("nan.dxf",
        "0\nSECTION\n2\nENTITIES\n0\nLINE\n10\n NaN\n20\n1\n11\n4\n21\n2\n"
        "0\nENDSEC\n0\nEOF\n");
  const Json records = build(job({request("nan.dxf", "N", 2, "MDF")}));
  // With NaN left out, X is measured from group 11 alone: 4 moves to 0, then to 3.01 in the second
  // copy. If NaN entered the extents, it would spread to the computed offsets and spoil the other
  // coordinates too.
  EXPECT_EQ(records[0]["content"],
            "0\nSECTION\n2\nENTITIES\n"
            "0\nLINE\n10\n NaN\n20\n0\n11\n0\n21\n1\n"
            "0\nLINE\n10\n NaN\n20\n0\n11\n3.01\n21\n1\n"
            "0\nENDSEC\n0\nEOF\n");
}

// Follows saving from a first build to a repeated one, and checks the names used when customer and
// job are blank.
TEST_F(PartLibraryJobBuild, SavesCheckedFilesUnderCustomerJobAndDxf) {
  store("a.dxf", kWorkedExample);
  // Two materials give two records, so the loop below sees more than one file saved by a single
  // build.
  const Json requests = {request("a.dxf", "A", 3, "MDF"), request("a.dxf", "A", 1, "Birch")};
  const Json records = build(job(requests, 3, output().string()));
  ASSERT_EQ(records.size(), 2u);
  for (const Json& record : records) {
    const fs::path saved =
        output() / "Smith Cabinets" / "Kitchen" / "DXF" / record["fileName"].get<std::string>();
    EXPECT_EQ(record["savedPath"], saved.string());
    const std::string content = record["content"];
    EXPECT_EQ(record["bytesWritten"], content.size());
    EXPECT_EQ(record["replaced"], false);
    // Reading the file back checks what reached the disk, not just what the record claims.
    EXPECT_EQ(read_utf8_file(saved).value(), content);
  }

  // Blank customer and job: "Customer" both ways, but the job folder is "Part Library Job".
  const Json blank = build(job({request("a.dxf", "A", 1, "MDF")}, 3, output().string(), " ", ""));
  // The blank forms differ, a single space for the customer and an empty string for the job, and
  // both must lead to the substitute names.
  EXPECT_EQ(blank[0]["fileName"], "Customer - Job - Part Library - MDF.dxf");
  EXPECT_EQ(blank[0]["savedPath"], (output() / "Customer" / "Part Library Job" / "DXF" /
                                    "Customer - Job - Part Library - MDF.dxf")
                                       .string());

  // Building again replaces the first build's files, and says so.
  const Json again = build(job({request("a.dxf", "A", 1, "MDF")}, 3, output().string()));
  // This build has one copy where the first had three, so equal content shows that the old file
  // was really overwritten. A suffix like " (2)" only separates files within one build, not from
  // those of an earlier build.
  EXPECT_EQ(read_utf8_file(again[0]["savedPath"].get<std::string>()).value(), again[0]["content"]);
  EXPECT_EQ(again[0]["replaced"], true);

  // An output folder of blanks only saves nothing.
  const Json unsaved = build(job({request("a.dxf", "A", 1, "MDF")}, 3, " \t"));
  // Blanks alone count as no folder, so the answer is the same as for null.
  EXPECT_TRUE(unsaved[0]["savedPath"].is_null());
  EXPECT_EQ(unsaved[0]["bytesWritten"], 0);
}

// Three different materials map to the same file name once characters unfit for a file name become
// underscores. Each must still get a file of its own, or a later group would overwrite an earlier
// one.
TEST_F(PartLibraryJobBuild, MaterialsWhoseFileNamesCoincideGetTheirOwnFiles) {
  store("a.dxf", kWorkedExample);
  const Json records = build(job({request("a.dxf", "A", 1, "A:B"), request("a.dxf", "A", 2, "A/B"),
                                  request("a.dxf", "A", 3, "a|b")},
                                 3, output().string()));
  ASSERT_EQ(records.size(), 3u);
  const fs::path folder = output() / "Smith Cabinets" / "Kitchen" / "DXF";
  const std::string stem = "Smith Cabinets - Kitchen - Part Library - ";
  const struct {
    const char* material;
    std::string file_name;
    int pieces;
  } expected[] = {{"A/B", stem + "A_B.dxf", 2},
                  {"A:B", stem + "A_B (2).dxf", 1},
                  {"a|b", stem + "a_b (3).dxf", 3}};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(records[i]["material"], expected[i].material);
    EXPECT_EQ(records[i]["fileName"], expected[i].file_name);
    EXPECT_EQ(records[i]["savedPath"], (folder / expected[i].file_name).string());
    EXPECT_EQ(records[i]["pieces"], expected[i].pieces);
    // Each file is compared with its own record, which would fail if two groups had shared a path.
    EXPECT_EQ(read_utf8_file(folder / expected[i].file_name).value(), records[i]["content"]);
  }
}

// All drawings are loaded and checked before the first file is written, so one bad part leaves no
// half-saved job behind.
TEST_F(PartLibraryJobBuild, LoadingFailuresNameThePartAndWriteNothing) {
  store("good.dxf", kWorkedExample);
  // The byte E9 followed by a newline is not valid UTF-8, so this file fails while it is read as
  // text, before its geometry is looked at.
  store("latin1.dxf", "0\nSECTION\n2\nENTITIES\n0\nTEXT\n1\nCaf\xe9\n0\nENDSEC\n0\nEOF\n");
  store("no-entities.dxf", "0\nSECTION\n2\nHEADER\n0\nENDSEC\n0\nEOF\n");
  store("insert.dxf",
        "0\nSECTION\n2\nENTITIES\n0\nINSERT\n10\n1\n20\n1\n0\nLINE\n10\n0\n20\n0\n11\n1\n21\n1\n"
        "0\nENDSEC\n0\nEOF\n");
  // SEQEND carries no coordinates. The drawing passes the check for entity types and then fails
  // for want of a bounding box.
  store("seqend.dxf", "0\nSECTION\n2\nENTITIES\n0\nSEQEND\n0\nENDSEC\n0\nEOF\n");
  fs::create_directories(library() / "folder.dxf");

  // This request could be built by itself. Placed first in some cases, it shows that a later
  // failure still prevents its file from being saved.
  const Json good = request("good.dxf", "G-1", 2, "MDF");
  // Messages quote the part number exactly as given, so " P 10 " keeps its outer blanks. The two
  // longest messages share their opening and differ in the reason that follows.
  const struct {
    std::vector<Json> requests;
    std::string error;
  } cases[] = {
      {{}, "No production-list parts were supplied."},
      {{good, request("gone.dxf", "P-7", 1, "MDF")},
       "The stored DXF for part P-7 is missing from the Part Library."},
      {{request("latin1.dxf", "P-8", 1, "MDF")},
       "Could not read P-8: stream did not contain valid UTF-8"},
      {{request("folder.dxf", "P-9", 1, "MDF")},
       "Could not read P-9: " + system_error_text(SystemError::folder_in_the_way_of_a_file)},
      {{request("no-entities.dxf", " P 10 ", 1, "MDF")},
       "Could not read geometry for  P 10 : No ENTITIES section was found in this DXF."},
      {{request("insert.dxf", "P-11", 1, "MDF")},
       "P-11 contains geometry Part Library v1 cannot safely translate. Part Library v1 cannot "
       "safely translate these DXF entity types yet: INSERT. Re-save/explode the part to basic "
       "lines, arcs, circles, polylines, ellipses, or splines."},
      {{request("seqend.dxf", "P-12", 1, "MDF")},
       "P-12 contains geometry Part Library v1 cannot safely translate. Could not determine a 2D "
       "bounding box for this drawing."},
      // The first failing request in request order wins, whatever its material group.
      {{good, request("insert.dxf", "P-11", 1, "Birch"), request("gone.dxf", "P-7", 1, "Ash")},
       "P-11 contains geometry Part Library v1 cannot safely translate. Part Library v1 cannot "
       "safely translate these DXF entity types yet: INSERT. Re-save/explode the part to basic "
       "lines, arcs, circles, polylines, ellipses, or splines."},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(build_error(job(Json(c.requests), 3, output().string())), c.error);
  }
  // One check after the loop is enough, since any case that saved something would have left the
  // folder in place.
  EXPECT_FALSE(fs::exists(output()));

  // Requests with quantity 0 are never looked up; all of them answer an empty list.
  EXPECT_EQ(build(job({request("gone.dxf", "P-7", 0, "MDF")}, 3, output().string())),
            Json::array());
  // An empty request list is an error, but a list whose quantities are all 0 succeeds with no
  // records, and saves nothing either.
  EXPECT_FALSE(fs::exists(output()));
}

// The size is worked out from the quantities beforehand, so a huge request is refused without
// first generating its text.
TEST_F(PartLibraryJobBuild, ABuildTooLargeForMemoryIsRefusedBeforeWriting) {
  store("a.dxf", kWorkedExample);  // 60 bytes of text per copy without its handles
  // The two requests ask for 4294967296 copies together. At 60 bytes each that is exactly 245760
  // MiB, and the text around the entities adds a few bytes more, so the figure is rounded up to
  // 245760.1. The small MDF group must not be saved on its own although it would fit.
  EXPECT_EQ(
      build_error(job({request("a.dxf", "A", 1, "MDF"), request("a.dxf", "A", 4294967295u, "Oak")},
                      3, output().string())),
      "This Part Library job would create about 245760.1 MiB of DXF text, more than the "
      "limit of 256 MiB. Reduce the quantities or split the job into smaller builds. No "
      "file was written.");
  // Just over the limit is refused, and never reported as the limit itself.
  // 36 bytes of wrapper and 60 per copy: 20 bytes over.
  const std::uint32_t over = (256u * 1024 * 1024 - 36) / 60 + 1;
  // `over` is 4473924 copies, which make 268435476 bytes against a limit of 268435456. Ordinary
  // rounding would print 256.0 for these 20 extra bytes; rounding up prints 256.1.
  EXPECT_EQ(build_error(job({request("a.dxf", "A", over, "MDF")}, 3, output().string())),
            "This Part Library job would create about 256.1 MiB of DXF text, more than the "
            "limit of 256 MiB. Reduce the quantities or split the job into smaller builds. No "
            "file was written.");
  EXPECT_FALSE(fs::exists(output()));
}

// Goes through three obstacles in turn: a file in place of a folder, a write that fails, and a
// folder in place of the file.
TEST_F(PartLibraryJobBuild, SaveFailuresNameThePath) {
  store("a.dxf", kWorkedExample);
  // A file where the customer folder should be.
  fs::create_directories(output());
  write_bytes(output() / "Smith Cabinets", "not a folder");
  const std::string folder = (output() / "Smith Cabinets" / "Kitchen" / "DXF").string();
  // The message names the complete DXF folder that was wanted, not the customer level where the
  // obstacle sits.
  EXPECT_EQ(build_error(job({request("a.dxf", "A", 1, "MDF")}, 3, output().string())),
            "Could not create Part Library output folder " + folder + ": " +
                system_error_text(SystemError::file_in_the_way_of_a_folder));
  // The obstacle has to go, or the next builds would stop at the same folder error and never reach
  // the saving step.
  fs::remove(output() / "Smith Cabinets");

  const std::string file = (output() / "Smith Cabinets" / "Kitchen" / "DXF" /
                            "Smith Cabinets - Kitchen - Part Library - MDF.dxf")
                               .string();
  {
    // The inner block ends the simulated full disk before the last case, which must fail for its
    // own reason.
    ScopedWriteFault fault(ScopedWriteFault::Stage::write, ENOSPC);
    EXPECT_EQ(build_error(job({request("a.dxf", "A", 1, "MDF")}, 3, output().string())),
              "Could not save " + file + ": No space left on device (os error 28)");
  }
  // A folder in the file's place is never taken for a saved file.
  fs::create_directories(file);
  const std::string error =
      build_error(job({request("a.dxf", "A", 1, "MDF")}, 3, output().string()));
  // Only the start is compared, which leaves the system's reason after the path open.
  EXPECT_TRUE(error.starts_with("Could not save " + file + ": ")) << error;
}

// Wrong types and ranges must answer `refused`, which keeps them apart from builds that ran and
// failed.
TEST_F(PartLibraryJobBuild, ArgumentsAreRefusedBeforeAnythingRuns) {
  store("a.dxf", kWorkedExample);
  const Json good = job({request("a.dxf", "A", 1, "MDF")});
  // Each case changes a single member of valid arguments, so the refusal can only come from that
  // member. Null is not taken as a default for spacing, customer or material, and 4294967296.0 is
  // one more than an unsigned 32-bit quantity can hold.
  const struct {
    const char* pointer;
    Json value;
  } refused[] = {
      {"/spacing", "3"},
      {"/spacing", nullptr},
      {"/customer", nullptr},
      {"/outputFolder", 7},
      {"/requests/0/quantity", 2.5},
      {"/requests/0/quantity", -1},
      {"/requests/0/quantity", "3"},
      {"/requests/0/quantity", 4294967296.0},
      {"/requests/0/material", nullptr},
  };
  for (const auto& c : refused) {
    Json args = good;
    // The pointer reaches into nested members, so the same loop can change a top-level value and
    // one inside the first request.
    args[Json::json_pointer(c.pointer)] = c.value;
    const CommandAnswer answer = invoke(args);
    EXPECT_EQ(answer.kind, CommandAnswer::Kind::refused) << c.pointer << " " << c.value;
    EXPECT_TRUE(answer.error.starts_with("invalid args")) << answer.error;
  }
  Json missing_member = good;
  missing_member["requests"][0].erase("partNumber");
  // Leaving out a required member is refused just like giving it the wrong type.
  EXPECT_EQ(invoke(missing_member).kind, CommandAnswer::Kind::refused);

  // The whole number 3 is a spacing; outputFolder may be left out; extra keys are ignored.
  Json lenient = good;
  lenient.erase("outputFolder");
  // `job` sends 3.0, so the integer is set here to show that both ways of writing the number are
  // accepted.
  lenient["spacing"] = 3;
  lenient["extra"] = true;
  lenient["requests"][0]["description"] = "ignored";
  EXPECT_EQ(build(lenient)[0]["pieces"], 1);
}

// Every drawing from a real CAD program that the analysis supports must build, and its copies
// must read back as the same drawing moved.
TEST_F(PartLibraryJobBuild, EverySupportedSampleDrawingBuilds) {
  // Counts the drawings that get through all the checks, because the loop skips some samples
  // silently.
  int built = 0;
  for (const fs::directory_entry& entry : fs::directory_iterator(KERFWISE_DXF_SAMPLES)) {
    const std::string extension = entry.path().extension().string();
    if (extension != ".dxf" && extension != ".DXF") continue;
    const Expected<std::string> text = read_utf8_file(entry.path());
    // Samples that cannot be read as UTF-8, or that the analysis does not support, are passed
    // over: they could not be built and say nothing about placement.
    if (!text) continue;
    const Expected<DrawingAnalysis> analysis = analyze_part_drawing(*text);
    if (!analysis || !analysis->supported) continue;
    const std::string key = entry.path().filename().string();
    fs::copy_file(entry.path(), library() / key, fs::copy_options::overwrite_existing);

    // Each sample gets an output folder of its own, named after its key. Nine copies are the
    // fewest that start a second row.
    const Json records = build(job({request(key, key, 9, "MDF")}, 3, (output() / key).string()));
    ASSERT_EQ(records.size(), 1u) << key;
    const std::string content = records[0]["content"];
    EXPECT_EQ(records[0]["bytesWritten"], content.size()) << key;
    // The built text goes through the same analysis as the stored drawing, so the two can be
    // compared by extents and entity counts without knowing what the sample contains.
    const Expected<DrawingAnalysis> copies = analyze_part_drawing(content);
    ASSERT_TRUE(copies) << key << ": " << copies.error();
    EXPECT_TRUE(copies->supported) << key;
    EXPECT_EQ(copies->entity_count, 9 * analysis->entity_count) << key;
    // Eight copies side by side and a second row: the lower-left corner lands on the origin.
    EXPECT_NEAR(copies->min_x, 0, 1e-6) << key;
    EXPECT_NEAR(copies->min_y, 0, 1e-6) << key;
    const double extent = analysis->max_x - analysis->min_x;
    // This repeats the builder's step: the width, but at least 0.01, plus the spacing of 3 asked
    // for above.
    const double advance = std::max(extent, 0.01) + 3;
    // The eighth copy starts after seven steps and ends one width later, and the ninth lies below
    // that limit at the left. For a width of 10 this gives 7 * 13 + 10 = 101. The tolerance grows
    // with the width to allow for rounding in large drawings.
    EXPECT_NEAR(copies->max_x, 7 * advance + extent, 1e-5 * (1 + extent)) << key;
    ++built;
  }
  // Without this, an empty sample folder or one with no supported drawing would pass having tested
  // nothing.
  EXPECT_GT(built, 0);
}

}  // namespace
}  // namespace kerfwise
