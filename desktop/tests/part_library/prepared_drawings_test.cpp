// Drawings prepared for cutting: sizes by the true geometry, blocks exploded, annotation left
// out, mirrored entities moved the right way, and older code pages read. An independent reader
// (ezdxf, Debian's python3-ezdxf) measures each drawing and reads back the job built from it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "core/commands/command_table.h"
#include "core/dxf/drawing_preparation.h"
#include "core/part_library/drawing_file.h"
#include "fake_platform.h"
#include "temp_folder.h"

namespace kerfwise {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

std::string section(std::string_view name, std::string_view body) {
  return "0\nSECTION\n2\n" + std::string(name) + "\n" + std::string(body) + "0\nENDSEC\n";
}

std::string drawing(std::string_view entities, std::string_view blocks = "") {
  std::string text;
  if (!blocks.empty()) text += section("BLOCKS", blocks);
  return text + section("ENTITIES", entities) + "0\nEOF\n";
}

std::string block(std::string_view name, std::string_view base, std::string_view entities) {
  return "0\nBLOCK\n8\n0\n2\n" + std::string(name) + "\n70\n0\n" + std::string(base) + "3\n" +
         std::string(name) + "\n" + std::string(entities) + "0\nENDBLK\n8\n0\n";
}

const std::string kLine = "0\nLINE\n8\n0\n10\n0\n20\n0\n11\n4\n21\n3\n";

#ifndef _WIN32
Json read_with_ezdxf(const fs::path& file) {
  const std::string command =
      "/usr/bin/python3 '" KERFWISE_TEST_READERS "/ezdxf-bbox.py' '" + file.string() + "' 2>&1";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  if (!pipe) return Json();
  std::string out;
  char buffer[4096];
  while (const std::size_t n = fread(buffer, 1, sizeof buffer, pipe.get())) out.append(buffer, n);
  // The answer is the last line; the reader's libraries may warn before it (a font they lack).
  std::string_view answer(out);
  while (answer.ends_with('\n')) answer.remove_suffix(1);
  answer.remove_prefix(answer.rfind('\n') == std::string_view::npos ? 0 : answer.rfind('\n') + 1);
  Json read = Json::parse(answer, nullptr, false);
  if (read.is_discarded()) ADD_FAILURE() << out;
  return read;
}
#endif

class PreparedDrawings : public testing::Test {
 protected:
  PreparedDrawings() {
    platform_.app_data = root_ / "app-data";
    fs::create_directories(root_ / "app-data" / "part-library");
  }

  void store(const std::string& key, std::string_view text) {
    write_bytes(root_ / "app-data" / "part-library" / key, text);
  }

  CommandAnswer build(const std::string& key, bool prepare) {
    Json args = {
        {"customer", "C"},
        {"job", "J"},
        {"spacing", 3},
        {"outputFolder", nullptr},
        {"requests",
         Json::array(
             {{{"libraryKey", key}, {"partNumber", key}, {"quantity", 1}, {"material", "MDF"}}})}};
    if (prepare) args["prepareDrawings"] = true;
    return invoke_command("build_part_library_job", args.dump(), platform_);
  }

  CommandAnswer pick(const std::vector<fs::path>& files, bool prepare) {
    platform_.picks = files;
    const Json args = prepare ? Json{{"prepareDrawings", true}} : Json::object();
    return invoke_command("pick_and_store_part_files", args.dump(), platform_);
  }

  TempFolder root_;
  FakePlatform platform_;
};

struct Case {
  const char* name;
  std::string text;
  const char* left_out;  // the warning naming what is left out, or ""
};

// Each drawing's true size differs from the coordinate-group measure, so a wrong rule shows.
std::vector<Case> cases() {
  const std::string leg = block("LEG", "10\n1\n20\n0\n",
                                "0\nLINE\n8\n0\n10\n1\n20\n0\n11\n6\n21\n0\n"
                                "0\nARC\n8\n0\n10\n6\n20\n2\n40\n2\n50\n270\n51\n90\n");
  const std::string frame = block("FRAME", "10\n0\n20\n0\n",
                                  "0\nINSERT\n8\n0\n2\nLEG\n10\n0\n20\n0\n41\n2\n42\n2\n50\n30\n"
                                  "0\nCIRCLE\n8\n0\n10\n10\n20\n10\n40\n1\n");
  return {
      {"arc of 90 degrees", drawing("0\nARC\n8\n0\n10\n5\n20\n5\n40\n10\n50\n0\n51\n90\n"), ""},
      {"bulged polyline segment",
       drawing("0\nLWPOLYLINE\n100\nAcDbEntity\n8\n0\n100\nAcDbPolyline\n90\n3\n70\n0\n10\n0\n20\n0"
               "\n42\n1\n10\n10\n20\n0\n42\n-0.4\n"
               "10\n10\n20\n8\n"),
       ""},
      {"rotated ellipse arc",
       drawing("0\nELLIPSE\n8\n0\n10\n2\n20\n1\n11\n6\n21\n3.4641\n40\n0.5\n41\n0.3\n42\n2.5\n"),
       ""},
      {"POLYLINE placeholder point and bulged vertices",
       drawing("0\nPOLYLINE\n8\n0\n66\n1\n10\n0\n20\n0\n70\n1\n"
               "0\nVERTEX\n8\n0\n10\n100\n20\n100\n42\n0.5\n0\nVERTEX\n8\n0\n10\n110\n20\n100\n"
               "0\nVERTEX\n8\n0\n10\n110\n20\n104\n0\nSEQEND\n8\n0\n"),
       ""},
      {"spline inside its control polygon",
       drawing("0\nSPLINE\n100\nAcDbEntity\n8\n0\n100\nAcDbSpline\n70\n8\n71\n3\n72\n8\n73\n4\n40\n"
               "0\n40\n0\n40\n0\n40\n0\n40\n1\n"
               "40\n1\n40\n1\n40\n1\n10\n0\n20\n0\n10\n2\n20\n10\n10\n8\n20\n-6\n10\n10\n20\n0\n"),
       ""},
      {"arc extruded along -Z",
       drawing("0\nARC\n8\n0\n10\n10\n20\n0\n40\n5\n210\n0\n220\n0\n230\n-1\n50\n0\n51\n90\n"), ""},
      {"nested block with scale, rotation and a 2 x 3 array",
       drawing("0\nINSERT\n8\n0\n2\nFRAME\n10\n100\n20\n50\n41\n1.5\n42\n1.5\n50\n15\n70\n2\n71\n"
               "3\n44\n40\n45\n30\n",
               leg + frame),
       ""},
      {"block mirrored by a negative scale: arc, bulge and ellipse arc turn the other way",
       drawing("0\nINSERT\n8\n0\n2\nCURVES\n10\n20\n20\n0\n41\n-1\n42\n1\n50\n10\n",
               block("CURVES", "10\n0\n20\n0\n",
                     "0\nARC\n8\n0\n10\n0\n20\n0\n40\n4\n50\n200\n51\n300\n"
                     "0\nLWPOLYLINE\n100\nAcDbEntity\n8\n0\n100\nAcDbPolyline\n90\n2\n70\n0\n"
                     "10\n6\n20\n0\n42\n1\n10\n12\n20\n0\n"
                     "0\nELLIPSE\n100\nAcDbEntity\n8\n0\n100\nAcDbEllipse\n10\n3\n20\n-6\n"
                     "11\n4\n21\n1\n40\n0.4\n41\n0.5\n42\n3\n")),
       ""},
      {"hatch beside lines",
       drawing(kLine +
               "0\nHATCH\n100\nAcDbEntity\n8\n0\n100\nAcDbHatch\n10\n0\n20\n0\n30\n0\n210\n0\n220\n"
               "0\n230\n1\n2\nSOLID\n70\n1\n"
               "71\n0\n91\n1\n92\n2\n72\n0\n73\n1\n93\n3\n10\n50\n20\n50\n10\n60\n20\n50\n10\n60\n"
               "20\n60\n97\n0\n75\n0\n76\n1\n98\n0\n"),
       "Left out of jobs: HATCH \u00d71"},
  };
}

TEST_F(PreparedDrawings, SizesMatchAnIndependentReaderAndJobsLandWhereLaidOut) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    const Expected<AnalysedDrawing> prepared = prepare_part_drawing(c.text);
    ASSERT_TRUE(prepared.ok()) << prepared.error();
    const DrawingAnalysis& analysis = prepared->analysis;
    EXPECT_TRUE(analysis.supported);
    const std::vector<std::string> expected_warnings =
        *c.left_out ? std::vector<std::string>{c.left_out} : std::vector<std::string>{};
    EXPECT_EQ(analysis.warnings, expected_warnings);

    store("part", c.text);
    const CommandAnswer job = build("part", true);
    ASSERT_EQ(job.kind, CommandAnswer::Kind::ok) << job.error;
    const std::string content = job.result[0]["content"];
    EXPECT_EQ(content.find("HATCH"), std::string::npos);
    EXPECT_EQ(content.find("INSERT"), std::string::npos);
#ifndef _WIN32
    const double width = analysis.max_x - analysis.min_x;
    const double height = analysis.max_y - analysis.min_y;
    const fs::path source = root_ / "source.dxf";
    write_bytes(source, c.text);
    const Json measured = read_with_ezdxf(source);
    ASSERT_TRUE(measured["box"].is_array()) << measured.dump();
    const double tolerance = 1e-3 * std::max({width, height, 1.0});
    EXPECT_NEAR(width, measured["box"][2].get<double>() - measured["box"][0].get<double>(),
                tolerance);
    EXPECT_NEAR(height, measured["box"][3].get<double>() - measured["box"][1].get<double>(),
                tolerance);

    // The one copy is moved so that its lower-left corner lies on the origin.
    const fs::path job_file = root_ / "job.dxf";
    write_bytes(job_file, content);
    const Json read = read_with_ezdxf(job_file);
    ASSERT_TRUE(read["box"].is_array()) << read.dump();
    const Json& box = read["box"];
    EXPECT_NEAR(box[0].get<double>(), 0, tolerance);
    EXPECT_NEAR(box[1].get<double>(), 0, tolerance);
    EXPECT_NEAR(box[2].get<double>(), width, tolerance);
    EXPECT_NEAR(box[3].get<double>(), height, tolerance);
#endif
  }
}

// The picture follows the same preparation: the block is drawn exploded, at its true size.
TEST_F(PreparedDrawings, PreviewsDrawThePreparedDrawing) {
  const std::vector<Case> all = cases();
  const Case& nested = all[6];
  store("nested", nested.text);
  const Expected<AnalysedDrawing> prepared = prepare_part_drawing(nested.text);
  ASSERT_TRUE(prepared.ok());
  for (const bool prepare : {false, true}) {
    Json args = {{"libraryKey", "nested"}};
    if (prepare) args["prepareDrawings"] = true;
    const CommandAnswer answer = invoke_command("preview_library_part", args.dump(), platform_);
    ASSERT_EQ(answer.kind, CommandAnswer::Kind::ok) << answer.error;
    EXPECT_EQ(answer.result["complete"], prepare);
    EXPECT_EQ(answer.result["notDrawn"], prepare ? Json::array() : Json::array({"INSERT"}));
    if (prepare) {
      EXPECT_DOUBLE_EQ(answer.result["width"].get<double>(),
                       prepared->analysis.max_x - prepared->analysis.min_x);
    }
  }
}

// The ninety-degree arc's size as the shop sees it: recorded by the store, and measured by the
// coordinate-group measure (its whole circle) when preparing is off.
TEST_F(PreparedDrawings, TheStoreRecordsTrueSizesOnlyWhenAsked) {
  const fs::path arc = root_ / "Arc.dxf";
  write_bytes(arc, cases()[0].text);
  for (const auto& [prepare, size] : std::map<bool, double>{{false, 20}, {true, 10}}) {
    const CommandAnswer answer = pick({arc}, prepare);
    ASSERT_EQ(answer.kind, CommandAnswer::Kind::ok) << answer.error;
    EXPECT_EQ(answer.result[0]["width"], size) << prepare;
    EXPECT_EQ(answer.result[0]["height"], size) << prepare;
  }
}

TEST_F(PreparedDrawings, WhatCannotBePreparedStaysUnsupportedAndSaysWhy) {
  const std::string kInsertWarning =
      "Part Library v1 cannot safely translate these DXF entity types yet: INSERT.";
  const struct {
    const char* name;
    std::string text;
    std::string warning;
    std::string cause;  // the warning after it, or ""
  } unsupported[] = {
      {"block that is not defined", drawing("0\nINSERT\n8\n0\n2\nHINGE\n10\n0\n20\n0\n" + kLine),
       kInsertWarning, "Block \"HINGE\" is not defined"},
      {"block of a circle scaled unevenly",
       drawing("0\nINSERT\n8\n0\n2\nHOLE\n10\n0\n20\n0\n41\n1\n42\n3\n",
               block("HOLE", "10\n0\n20\n0\n", "0\nCIRCLE\n8\n0\n10\n0\n20\n0\n40\n1\n")),
       kInsertWarning, "Block \"HOLE\" is scaled unevenly, which would distort its CIRCLE"},
      {"block that inserts itself",
       drawing("0\nINSERT\n8\n0\n2\nA\n10\n0\n20\n0\n",
               block("A", "10\n0\n20\n0\n", kLine + "0\nINSERT\n8\n0\n2\nA\n10\n1\n20\n1\n")),
       kInsertWarning, "Block \"A\" inserts itself"},
      {"block that inserts itself through another",
       drawing("0\nINSERT\n8\n0\n2\nOUTER\n10\n0\n20\n0\n",
               block("OUTER", "10\n0\n20\n0\n", "0\nINSERT\n8\n0\n2\nINNER\n10\n1\n20\n1\n") +
                   block("INNER", "10\n0\n20\n0\n",
                         kLine + "0\nINSERT\n8\n0\n2\nouter\n10\n1\n20\n1\n")),
       kInsertWarning, "Block \"outer\" inserts itself"},
      {"array beyond the limit",
       drawing("0\nINSERT\n8\n0\n2\nTILE\n10\n0\n20\n0\n70\n1001\n71\n1000\n44\n1\n45\n1\n",
               block("TILE", "10\n0\n20\n0\n", kLine)),
       kInsertWarning,
       "The array of block \"TILE\" would make 1,001,000 copies (at most 1,000,000)"},
      {"arrays of arrays of a block that draws nothing",
       drawing("0\nINSERT\n8\n0\n2\nGRID\n10\n0\n20\n0\n70\n1000\n71\n1000\n44\n1\n45\n1\n",
               block("DOT", "10\n0\n20\n0\n", "0\nHATCH\n8\n0\n") +
                   block("GRID", "10\n0\n20\n0\n",
                         "0\nINSERT\n8\n0\n2\nDOT\n10\n0\n20\n0\n70\n1000\n71\n1000\n44\n1\n"
                         "45\n1\n")),
       kInsertWarning, "Block \"DOT\" takes more than 4,000,000 steps to explode"},
      {"block holding a type that cannot be moved",
       drawing("0\nINSERT\n8\n0\n2\nBODY\n10\n0\n20\n0\n",
               block("BODY", "10\n0\n20\n0\n", kLine + "0\n3DSOLID\n8\n0\n")),
       kInsertWarning, "Block \"BODY\" holds a 3DSOLID, which cannot be exploded"},
      {"3D solid", drawing(kLine + "0\n3DSOLID\n8\n0\n"),
       "Part Library v1 cannot safely translate these DXF entity types yet: 3DSOLID.", ""},
      {"3D solid extruded downwards", drawing(kLine + "0\n3DSOLID\n8\n0\n230\n-1\n"),
       "Part Library v1 cannot safely translate these DXF entity types yet: 3DSOLID.", ""},
      {"only annotation", drawing("0\nDIMENSION\n8\n0\n10\n0\n20\n0\n"), "Left out of jobs:", ""},
  };
  for (const auto& c : unsupported) {
    SCOPED_TRACE(c.name);
    const Expected<AnalysedDrawing> prepared = prepare_part_drawing(c.text);
    ASSERT_TRUE(prepared.ok()) << prepared.error();
    EXPECT_FALSE(prepared->analysis.supported);
    const std::vector<std::string>& warnings = prepared->analysis.warnings;
    ASSERT_FALSE(warnings.empty());
    EXPECT_EQ(warnings.front().rfind(c.warning, 0), 0u) << warnings.front();
    if (!c.cause.empty()) {
      ASSERT_GE(warnings.size(), 2u);
      EXPECT_EQ(warnings[1], c.cause);
    }
  }

  // The build's refusal names the cause too.
  store("hinge.dxf", unsupported[0].text);
  const CommandAnswer refused = build("hinge.dxf", true);
  EXPECT_NE(refused.error.find("cannot safely translate. "), std::string::npos) << refused.error;
  EXPECT_NE(refused.error.find(" Block \"HINGE\" is not defined"), std::string::npos)
      << refused.error;

  // The reader's failures are the preparation's failures.
  EXPECT_EQ(prepare_part_drawing("0\nSECTION\n2\nHEADER\n0\nENDSEC\n").error(),
            "No ENTITIES section was found in this DXF.");
}

// "Ø 12°" in Windows-1252 bytes: 0xD8 and 0xB0.
const std::string kAnsi1252 =
    section("HEADER", "9\n$ACADVER\n1\nAC1009\n9\n$DWGCODEPAGE\n3\nANSI_1252\n") +
    section("ENTITIES", kLine +
                            "0\nTEXT\n8\n0\n10\n0\n20\n0\n40\n1\n1\n"
                            "\xD8 12\xB0\n") +
    "0\nEOF\n";

TEST_F(PreparedDrawings, ADeclaredCodePageIsReadAndTheJobWritesUtf8) {
  const fs::path file = root_ / "Plate.dxf";
  write_bytes(file, kAnsi1252);
  const CommandAnswer off = pick({file}, false);
  EXPECT_EQ(off.error, "Could not read Plate.dxf: stream did not contain valid UTF-8");

  const CommandAnswer on = pick({file}, true);
  ASSERT_EQ(on.kind, CommandAnswer::Kind::ok) << on.error;
  ASSERT_EQ(on.result.size(), 1u);
  EXPECT_EQ(on.result[0]["supported"], true) << on.result.dump();
  const std::string key = on.result[0]["libraryKey"];
  EXPECT_EQ(read_bytes(root_ / "app-data" / "part-library" / key), kAnsi1252);

  const CommandAnswer job = build(key, true);
  ASSERT_EQ(job.kind, CommandAnswer::Kind::ok) << job.error;
  const std::string content = job.result[0]["content"];
  EXPECT_NE(content.find("\xC3\x98 12\xC2\xB0"), std::string::npos);
  EXPECT_EQ(build(key, false).error,
            "Could not read " + key + ": stream did not contain valid UTF-8")
      << "without preparing, the stored copy is refused as before";
#ifndef _WIN32
  const fs::path job_file = root_ / "job.dxf";
  write_bytes(job_file, content);
  EXPECT_EQ(read_with_ezdxf(job_file)["texts"], Json::array({"\u00d8 12\u00b0"}));
#endif
}

// "Ø" in Windows-1252 (0xD8) in drawings whose code page is declared in different ways.
TEST_F(PreparedDrawings, TheCodePageIsTheHeadersAndNamedWhenItCannotBeRead) {
  const std::string entities = section("ENTITIES", kLine +
                                                       "0\nTEXT\n8\n0\n10\n0\n20\n0\n40\n1\n1\n"
                                                       "\xD8\n");
  const auto declaring = [&](std::string_view page) {
    return section("HEADER", "9\n$DWGCODEPAGE\n3\n" + std::string(page) + "\n") + entities +
           "0\nEOF\n";
  };
  const struct {
    const char* name;
    std::string text;
    std::string refused;  // or "" when stored
  } cases[] = {
      {"ISO8859-1", declaring("ISO8859-1"), "code page ISO8859-1 is not supported"},
      {"MACINTOSH", declaring("MACINTOSH"), "code page MACINTOSH is not supported"},
      {"BIG5", declaring("BIG5"), "code page BIG5 is not supported"},
      {"unknown page", declaring("ANSI_9999"), "code page ANSI_9999 is not supported"},
      {"a comment before the header names another page",
       "999\n$DWGCODEPAGE\n999\nANSI_9999\n" + declaring("ANSI_1252"), ""},
      {"only a comment names one", "999\n$DWGCODEPAGE\n3\nANSI_1252\n" + entities + "0\nEOF\n",
       "stream did not contain valid UTF-8"},
      {"only an entity's text names one",
       section("ENTITIES",
               "0\nTEXT\n8\n0\n10\n0\n20\n0\n1\n$DWGCODEPAGE\n3\nANSI_1252\n1\n\xD8\n") +
           "0\nEOF\n",
       "stream did not contain valid UTF-8"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path file = root_ / "Plate.dxf";
    write_bytes(file, c.text);
    const CommandAnswer answer = pick({file}, true);
    ASSERT_EQ(answer.kind, CommandAnswer::Kind::ok) << answer.error;
    ASSERT_EQ(answer.result.size(), 1u);
    if (c.refused.empty()) {
      EXPECT_EQ(answer.result[0]["supported"], true) << answer.result.dump();
    } else {
      EXPECT_EQ(answer.result[0]["refused"], "Could not read Plate.dxf: " + c.refused);
    }
  }
}

// In Shift-JIS (ANSI_932) 0x81 leads a two-byte character, and a space cannot follow it: the
// lead byte reads as U+FFFD with a warning, and the drawing is stored and built all the same.
TEST_F(PreparedDrawings, AByteUndefinedInItsCodePageIsReplacedWithAWarning) {
  const std::string text =
      section("HEADER", "9\n$DWGCODEPAGE\n3\nANSI_932\n") +
      section("ENTITIES", kLine + "0\nTEXT\n8\n0\n10\n0\n20\n0\n40\n1\n1\nA\x81 B\x82\xA0\n") +
      "0\nEOF\n";
  const fs::path file = root_ / "Plate.dxf";
  write_bytes(file, text);
  const CommandAnswer on = pick({file}, true);
  ASSERT_EQ(on.kind, CommandAnswer::Kind::ok) << on.error;
  ASSERT_EQ(on.result.size(), 1u);
  EXPECT_EQ(on.result[0]["supported"], true) << on.result.dump();
  EXPECT_EQ(on.result[0]["warnings"],
            Json::array({"Some characters are not defined in code page ANSI_932; they are shown "
                         "as \u201c\uFFFD\u201d."}));
  const std::string key = on.result[0]["libraryKey"];
  EXPECT_EQ(read_bytes(root_ / "app-data" / "part-library" / key), text);

  const CommandAnswer job = build(key, true);
  ASSERT_EQ(job.kind, CommandAnswer::Kind::ok) << job.error;
  // 0x82 0xA0 is the hiragana a.
  EXPECT_NE(job.result[0]["content"].get<std::string>().find("A\uFFFD B\u3042"), std::string::npos)
      << job.result[0]["content"];
}

// A coordinate too far out to lay out or write is refused when stored, prepared or not, and
// when a copy stored before is built.
TEST_F(PreparedDrawings, CoordinatesTooFarOutAreRefusedNamingTheEntity) {
  const struct {
    const char* name;
    std::string entities;
    std::string refused;  // or "" when stored
  } cases[] = {
      {"1e308", kLine + "0\nLINE\n8\n0\n10\n0\n20\n0\n11\n1e308\n21\n1\n",
       "The LINE at entity 2 has a coordinate of 1e308, beyond the largest a part drawing may use "
       "(1e12)."},
      {"infinite", "0\nCIRCLE\n8\n0\n10\n0\n20\n -inf \n40\n1\n",
       "The CIRCLE at entity 1 has a coordinate of -inf, beyond the largest a part drawing may "
       "use (1e12)."},
      {"at the bound", "0\nPOINT\n8\n0\n10\n-1e12\n20\n1e12\n", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path file = root_ / "Plate.dxf";
    write_bytes(file, drawing(c.entities));
    const CommandAnswer off = pick({file}, false);
    const CommandAnswer on = pick({file}, true);
    ASSERT_EQ(on.kind, CommandAnswer::Kind::ok) << on.error;
    if (c.refused.empty()) {
      EXPECT_EQ(off.kind, CommandAnswer::Kind::ok) << off.error;
      EXPECT_FALSE(on.result[0].contains("refused")) << on.result.dump();
      continue;
    }
    EXPECT_EQ(off.error, "Plate.dxf: " + c.refused);
    EXPECT_EQ(on.result[0]["refused"], "Plate.dxf: " + c.refused);
    store("far.dxf", drawing(c.entities));
    for (bool prepare : {false, true})
      EXPECT_EQ(build("far.dxf", prepare).error, "far.dxf: " + c.refused);
  }
}

TEST_F(PreparedDrawings, EachPickedFileIsStoredOrRefusedOnItsOwn) {
  const fs::path good = root_ / "Good.dxf";
  const fs::path latin = root_ / "Latin.dxf";  // not UTF-8 and no code page declared
  const fs::path broken = root_ / "Broken.dxf";
  write_bytes(good, drawing(kLine));
  write_bytes(latin, drawing(kLine + "0\nTEXT\n8\n0\n10\n0\n20\n0\n40\n1\n1\n\xB0\n"));
  write_bytes(broken, "0\nSECTION\n2\nENTITIES\nX\nLINE\n");

  const CommandAnswer answer = pick({good, latin, broken, good}, true);
  ASSERT_EQ(answer.kind, CommandAnswer::Kind::ok) << answer.error;
  ASSERT_EQ(answer.result.size(), 4u);
  EXPECT_EQ(answer.result[0]["libraryKey"], "1700000000000-0-Good.dxf");
  EXPECT_EQ(answer.result[1], (Json{{"fileName", "Latin.dxf"},
                                    {"partNumber", "Latin"},
                                    {"refused",
                                     "Could not read Latin.dxf: stream did not contain valid "
                                     "UTF-8"}}));
  EXPECT_EQ(answer.result[2]["refused"], "Broken.dxf: Invalid DXF group code near line 5: X");
  EXPECT_EQ(answer.result[3]["libraryKey"], "1700000000000-3-Good.dxf");
  std::vector<std::string> stored;
  for (const auto& entry : fs::directory_iterator(root_ / "app-data" / "part-library")) {
    stored.push_back(entry.path().filename().string());
  }
  std::sort(stored.begin(), stored.end());
  EXPECT_EQ(stored,
            (std::vector<std::string>{"1700000000000-0-Good.dxf", "1700000000000-3-Good.dxf"}));

  // Without preparing, the first refusal fails the whole pick and nothing stays stored.
  fs::remove_all(root_ / "app-data" / "part-library");
  EXPECT_EQ(pick({good, latin}, false).error,
            "Could not read Latin.dxf: stream did not contain valid UTF-8");
  EXPECT_TRUE(fs::is_empty(root_ / "app-data" / "part-library"));
}

// The repository's real drawings with preparing on: each is stored or refused as expected, and
// the stored copy is the file byte for byte.
TEST_F(PreparedDrawings, EverySampleDrawingIsStoredOrRefusedAsExpected) {
  const std::map<std::string, std::string> not_supported = {
      {"ezdxf__ASCII_R12.dxf",
       "Could not read ezdxf__ASCII_R12.dxf: stream did not contain valid UTF-8"},
      {"ezdxf__bin_dxf_r12.dxf",
       "Could not read ezdxf__bin_dxf_r12.dxf: stream did not contain valid UTF-8"},
      {"ezdxf__Minimal_DXF_AC1009.dxf",
       "ezdxf__Minimal_DXF_AC1009.dxf: No ENTITIES section was found in this DXF."},
      {"ezdxf__small_r14.dxf", "ezdxf__small_r14.dxf: No ENTITIES section was found in this DXF."},
      {"netdxf__sample.dxf", "unsupported"},
  };
  std::vector<fs::path> samples;
  for (const auto& entry : fs::directory_iterator(KERFWISE_DXF_SAMPLES)) {
    const std::string extension = entry.path().extension().string();
    if (extension == ".dxf" || extension == ".DXF") samples.push_back(entry.path());
  }
  std::sort(samples.begin(), samples.end());
  ASSERT_FALSE(samples.empty());
  const CommandAnswer answer = pick(samples, true);
  ASSERT_EQ(answer.kind, CommandAnswer::Kind::ok) << answer.error;
  ASSERT_EQ(answer.result.size(), samples.size());
  for (std::size_t i = 0; i < samples.size(); ++i) {
    const std::string name = samples[i].filename().string();
    const Json& record = answer.result[i];
    std::string outcome = "supported";
    if (record.contains("refused")) {
      outcome = record["refused"];
    } else {
      EXPECT_EQ(
          read_bytes(root_ / "app-data" / "part-library" / record["libraryKey"].get<std::string>()),
          read_bytes(samples[i]))
          << name;
      if (record["supported"] != true) outcome = "unsupported";
    }
    const auto known = not_supported.find(name);
    EXPECT_EQ(outcome, known == not_supported.end() ? "supported" : known->second) << name;
  }
}

// One LWPOLYLINE of more pairs than an entity may hold while its drawing is prepared (16 Ki).
std::string long_polyline() {
  std::string text = "0\nLWPOLYLINE\n8\n0\n90\n40000\n";
  for (int i = 0; i < 40'000; ++i) {
    text += "10\n" + std::to_string(i) + "\n20\n" + std::to_string(i % 7) + "\n";
    if (i % 3 == 0) text += "42\n0.25\n";
  }
  return text + "70\n1\n";
}

// What prepares differently: a mirrored arc and polyline, a block with attributes, a hatch.
const std::string kMixed =
    "0\nARC\n8\n0\n10\n10\n20\n0\n40\n5\n210\n0\n220\n0\n230\n-1\n50\n0\n51\n90\n"
    "0\nPOLYLINE\n8\n0\n66\n1\n70\n1\n230\n-1\n0\nVERTEX\n8\n0\n10\n2\n20\n1\n42\n0.5\n"
    "0\nVERTEX\n8\n0\n10\n6\n20\n1\n0\nSEQEND\n8\n0\n"
    "0\nINSERT\n8\nCUT\n66\n1\n2\nTILE\n10\n7\n20\n7\n50\n30\n0\nATTRIB\n8\n0\n1\nX\n"
    "0\nSEQEND\n8\n0\n0\nHATCH\n8\n0\n" +
    kLine;

// The store measures the drawing as it prepares it, holding none of it; what it finds must be
// what the analysis of the prepared text finds, to the last bit, on every drawing there is.
TEST_F(PreparedDrawings, TheStoreFindsWhatThePreparedDrawingsAnalysisFinds) {
  const std::string tile = block("TILE", "10\n0\n20\n0\n", kLine);
  std::vector<Case> drawings = cases();
  const std::vector<Case> more = {
      {"block not defined", drawing("0\nINSERT\n8\n0\n2\nHINGE\n10\n0\n20\n0\n" + kLine), ""},
      {"block inserting itself",
       drawing("0\nINSERT\n8\n0\n2\nA\n10\n0\n20\n0\n",
               block("A", "10\n0\n20\n0\n", kLine + "0\nINSERT\n8\n0\n2\nA\n10\n1\n20\n1\n")),
       ""},
      {"array over the limit, then one that explodes",
       drawing("0\nINSERT\n8\n0\n2\nTILE\n10\n0\n20\n0\n70\n1001\n71\n1000\n"
               "0\nINSERT\n8\n0\n2\nTILE\n10\n0\n20\n0\n70\n3\n71\n2\n44\n5\n45\n5\n",
               tile),
       ""},
      {"attributes go with their INSERT",
       drawing("0\nINSERT\n8\n0\n66\n1\n2\nTILE\n10\n7\n20\n7\n0\nATTRIB\n8\n0\n1\nX\n"
               "0\nSEQEND\n8\n0\n" +
                   kLine,
               tile),
       ""},
      {"polyline extruded along -Z, vertices mirrored with it",
       drawing("0\nPOLYLINE\n8\n0\n66\n1\n70\n1\n210\n0\n220\n0\n230\n-1\n"
               "0\nVERTEX\n8\n0\n10\n2\n20\n1\n42\n0.5\n0\nVERTEX\n8\n0\n10\n6\n20\n1\n"
               "0\nSEQEND\n8\n0\n"),
       ""},
      {"block of a polyline, an untranslatable type and a hatch",
       drawing("0\nINSERT\n8\nCUT\n2\nP\n10\n3\n20\n4\n50\n45\n0\n3DSOLID\n8\n0\n",
               block("P", "10\n0\n20\n0\n",
                     "0\nPOLYLINE\n8\n0\n70\n0\n0\nVERTEX\n8\n0\n10\n0\n20\n0\n"
                     "0\nVERTEX\n8\n0\n10\n9\n20\n0\n42\n-1\n0\nSEQEND\n8\n0\n"
                     "0\nHATCH\n8\n0\n")),
       ""},
      {"a block takes a coordinate far out",
       drawing("0\nINSERT\n8\n0\n2\nTILE\n10\n0\n20\n0\n41\n1e12\n42\n1e12\n", tile), ""},
      {"nothing left once prepared", drawing("0\nDIMENSION\n8\n0\n10\n0\n20\n0\n"), ""},
      {"no entities", "0\nSECTION\n2\nHEADER\n0\nENDSEC\n", ""},
      {"an entity too large to hold among others that prepare differently",
       drawing(kMixed + long_polyline() + kMixed, tile), ""},
  };
  drawings.insert(drawings.end(), more.begin(), more.end());
  for (const auto& entry : fs::directory_iterator(KERFWISE_DXF_SAMPLES)) {
    const std::string extension = entry.path().extension().string();
    if (extension != ".dxf" && extension != ".DXF") continue;
    const Expected<DrawingFileText> file = read_drawing_file(entry.path());
    if (file) drawings.push_back({"sample", std::string(file->text()), ""});
  }
  for (const Case& c : drawings) {
    SCOPED_TRACE(c.name);
    const Expected<AnalysedDrawing> prepared = prepare_part_drawing(c.text);
    const Expected<DrawingFindings> found = find_in_prepared_drawing(c.text);
    ASSERT_EQ(found.ok(), prepared.ok());
    if (!prepared) {
      EXPECT_EQ(found.error(), prepared.error());
      continue;
    }
    const DrawingFindings& expected = prepared->analysis;
    EXPECT_EQ(found->entity_types, expected.entity_types);
    EXPECT_EQ(found->warnings, expected.warnings);
    EXPECT_EQ(found->min_x, expected.min_x);
    EXPECT_EQ(found->min_y, expected.min_y);
    EXPECT_EQ(found->max_x, expected.max_x);
    EXPECT_EQ(found->max_y, expected.max_y);
    EXPECT_EQ(found->entity_count, expected.entity_count);
    EXPECT_EQ(found->supported, expected.supported);
    EXPECT_EQ(found->units, expected.units);
    ASSERT_EQ(found->far_coordinate.has_value(), expected.far_coordinate.has_value());
    if (expected.far_coordinate) {
      EXPECT_EQ(found->far_coordinate->type, expected.far_coordinate->type);
      EXPECT_EQ(found->far_coordinate->entity, expected.far_coordinate->entity);
      EXPECT_EQ(found->far_coordinate->value, expected.far_coordinate->value);
    }
  }
}

// Blocks are held while a drawing is prepared, within a bound: one too large to hold is not
// exploded and says so, and the blocks that fit still explode.
TEST_F(PreparedDrawings, ABlockTooLargeToHoldIsNotExploded) {
  std::string lines;
  // About 700,000 pairs: more than the 16 MiB that a drawing of this size may hold for blocks.
  for (int i = 0; i < 120'000; ++i) {
    lines += "0\nLINE\n8\n0\n10\n" + std::to_string(i) + "\n20\n0\n11\n" + std::to_string(i) +
             "\n21\n1\n";
  }
  const std::string text =
      drawing("0\nINSERT\n8\n0\n2\nHUGE\n10\n0\n20\n0\n0\nINSERT\n8\n0\n2\nSMALL\n10\n0\n20\n0\n",
              block("HUGE", "10\n0\n20\n0\n", lines) + block("SMALL", "10\n0\n20\n0\n", kLine));
  for (const bool stored : {false, true}) {
    SCOPED_TRACE(stored ? "stored" : "prepared");
    const Expected<AnalysedDrawing> prepared = prepare_part_drawing(text);
    const Expected<DrawingFindings> found = find_in_prepared_drawing(text);
    ASSERT_TRUE(prepared.ok() && found.ok());
    const DrawingFindings& findings = stored ? *found : prepared->analysis;
    EXPECT_FALSE(findings.supported);
    EXPECT_EQ(findings.warnings,
              (std::vector<std::string>{
                  "Part Library v1 cannot safely translate these DXF entity types yet: INSERT. "
                  "Re-save/explode the part to basic lines, arcs, circles, polylines, ellipses, "
                  "or splines.",
                  "Block \"HUGE\" is too large to explode"}));
  }
  const Expected<AnalysedDrawing> prepared = prepare_part_drawing(text);
  ASSERT_EQ(prepared->analysis.drawing.entities.size(), 2u);
  EXPECT_EQ(prepared->analysis.drawing.entities[0].raw_type(), "INSERT");
  EXPECT_EQ(prepared->analysis.drawing.entities[1].raw_type(), "LINE");
}

// An entity too large to hold while it is read makes the drawing read twice, the second time
// passing what is written as stored on pair by pair; every entity comes out as when held.
TEST_F(PreparedDrawings, AnEntityTooLargeToHoldIsPreparedAsIfHeld) {
  const std::string tile = block("TILE", "10\n0\n20\n0\n", kLine);
  const auto entities_of = [](const std::string& text) {
    const Expected<AnalysedDrawing> prepared = prepare_part_drawing(text);
    EXPECT_TRUE(prepared.ok());
    if (!prepared) return std::string();
    const std::string& out = *prepared->text;
    const std::size_t start = out.find("2\nENTITIES\n") + 11;
    return out.substr(start, out.size() - start - std::string_view("0\nENDSEC\n0\nEOF\n").size());
  };
  const std::string alone = entities_of(drawing(kMixed, tile));
  const std::string long_one = entities_of(drawing(long_polyline()));
  ASSERT_NE(alone.find("ARC"), std::string::npos);
  EXPECT_EQ(alone.find("INSERT"), std::string::npos);
  EXPECT_EQ(long_one.size(), long_polyline().size());
  // Compared whole, the texts are too long for a readable difference: the first one is named.
  const std::string together = entities_of(drawing(kMixed + long_polyline() + kMixed, tile));
  const std::string expected = alone + long_one + alone;
  const auto differ =
      std::mismatch(together.begin(), together.end(), expected.begin(), expected.end());
  EXPECT_TRUE(together == expected)
      << "first difference at byte " << (differ.first - together.begin()) << ": "
      << together.substr(static_cast<std::size_t>(differ.first - together.begin()), 80);
}

}  // namespace
}  // namespace kerfwise
