// Part Library job DXFs with "DXF for CAM": the head declares what the sources hold, the
// entities stay byte for byte those of the default form, and an independent reader (ezdxf)
// then reads R2000 entities as what they are.
#include "core/part_library/job_cam_head.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "core/commands/command_table.h"
#include "fake_platform.h"
#include "temp_folder.h"

namespace kerfwise {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

std::string section(std::string_view name, std::string_view body) {
  return "0\nSECTION\n2\n" + std::string(name) + "\n" + std::string(body) + "0\nENDSEC\n";
}

std::string header(std::string_view version, std::string_view insunits) {
  std::string body;
  if (!version.empty()) body += "9\n$ACADVER\n1\n" + std::string(version) + "\n";
  if (!insunits.empty()) body += "9\n$INSUNITS\n70\n" + std::string(insunits) + "\n";
  return section("HEADER", body);
}

// An R2000 drawing: a closed LWPOLYLINE on Outline (green in its layer table) and a cubic
// SPLINE on Curves (no table entry), both with handles and subclass markers.
const std::string kR2000Entities =
    "0\nLWPOLYLINE\n5\n2A\n100\nAcDbEntity\n8\nOutline\n100\nAcDbPolyline\n90\n4\n70\n1\n"
    "10\n0\n20\n0\n10\n10\n20\n0\n10\n10\n20\n5\n10\n0\n20\n5\n"
    "0\nSPLINE\n5\n2B\n100\nAcDbEntity\n8\nCurves\n100\nAcDbSpline\n70\n8\n71\n3\n72\n8\n73\n4\n"
    "74\n0\n40\n0\n40\n0\n40\n0\n40\n0\n40\n1\n40\n1\n40\n1\n40\n1\n"
    "10\n1\n20\n1\n30\n0\n10\n2\n20\n3\n30\n0\n10\n4\n20\n3\n30\n0\n10\n5\n20\n1\n30\n0\n";
const std::string kOutlineTable =
    section("TABLES", "0\nTABLE\n2\nLAYER\n70\n1\n0\nLAYER\n2\nOutline\n70\n0\n62\n3\n0\nENDTAB\n");

std::string r2000_drawing(std::string_view version, std::string_view insunits) {
  return header(version, insunits) + kOutlineTable + section("ENTITIES", kR2000Entities) +
         "0\nEOF\n";
}

// An R12 drawing: one LINE on layer holes (red in its table, named in lower case there) and
// one on no layer at all.
std::string r12_drawing(std::string_view version, std::string_view insunits) {
  return header(version, insunits) +
         section("TABLES", "0\nTABLE\n2\nLAYER\n0\nLAYER\n2\nholes\n62\n1\n0\nENDTAB\n") +
         section("ENTITIES",
                 "0\nLINE\n8\nHoles\n10\n0\n20\n0\n11\n4\n21\n0\n"
                 "0\nLINE\n10\n0\n20\n1\n11\n4\n21\n1\n") +
         "0\nEOF\n";
}

class PartLibraryCamJob : public testing::Test {
 protected:
  PartLibraryCamJob() {
    platform_.app_data = root_ / "app-data";
    fs::create_directories(root_ / "app-data" / "part-library");
  }

  void store(const std::string& key, std::string_view text) {
    write_bytes(root_ / "app-data" / "part-library" / key, text);
  }

  CommandAnswer invoke(const std::vector<std::string>& keys, const Json& dxf_for_cam) {
    Json requests = Json::array();
    for (const std::string& key : keys) {
      requests.push_back(
          {{"libraryKey", key}, {"partNumber", key}, {"quantity", 2}, {"material", "MDF"}});
    }
    Json args = {{"customer", "C"},
                 {"job", "J"},
                 {"spacing", 3},
                 {"outputFolder", nullptr},
                 {"requests", requests}};
    if (!dxf_for_cam.is_discarded()) args["dxfForCam"] = dxf_for_cam;
    return invoke_command("build_part_library_job", args.dump(), platform_);
  }

  std::string content(const std::vector<std::string>& keys, const Json& dxf_for_cam) {
    const CommandAnswer answer = invoke(keys, dxf_for_cam);
    EXPECT_EQ(answer.kind, CommandAnswer::Kind::ok) << answer.error;
    if (answer.kind != CommandAnswer::Kind::ok) return {};
    return answer.result[0]["content"];
  }

  TempFolder root_;
  FakePlatform platform_;
};

// The R2000 form of the tables: every table and entry with a handle and subclass markers.
const std::string kLayerTableHead =
    "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLTYPE\n5\n1\n100\nAcDbSymbolTable\n70\n1\n"
    "0\nLTYPE\n5\n2\n100\nAcDbSymbolTableRecord\n100\nAcDbLinetypeTableRecord\n2\nCONTINUOUS\n"
    "70\n0\n3\nSolid line\n72\n65\n73\n0\n40\n0\n0\nENDTAB\n"
    "0\nTABLE\n2\nLAYER\n5\n3\n100\nAcDbSymbolTable\n";

// Handle and flags come before the name: a reader that skips the pair after "LAYER" would
// otherwise find no name.
std::string layer(std::string_view handle, std::string_view name, int colour) {
  return "0\nLAYER\n5\n" + std::string(handle) +
         "\n100\nAcDbSymbolTableRecord\n100\nAcDbLayerTableRecord\n70\n0\n2\n" + std::string(name) +
         "\n62\n" + std::to_string(colour) + "\n6\nCONTINUOUS\n";
}

const std::string kStandardStyleTable =
    "0\nTABLE\n2\nSTYLE\n5\n8\n100\nAcDbSymbolTable\n70\n1\n"
    "0\nSTYLE\n5\n9\n100\nAcDbSymbolTableRecord\n100\nAcDbTextStyleTableRecord\n2\nSTANDARD\n"
    "70\n0\n40\n0\n41\n1\n50\n0\n71\n0\n42\n0.2\n3\ntxt\n4\n\n0\nENDTAB\n";

// The head a plain job gets when its copies hold entity types R12 does not have.
const std::string kPlainR2000Head = "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1015\n0\nENDSEC\n";

TEST_F(PartLibraryCamJob, HeadDeclaresVersionUnitsAndLayersBeforeTheSameEntities) {
  store("curve", r2000_drawing("AC1012", "1"));
  store("plate", r12_drawing("AC1009", "1"));
  const std::vector<std::string> keys{"curve", "plate"};
  const std::string plain = content(keys, Json(false));
  EXPECT_EQ(content(keys, Json(Json::value_t::discarded)), plain);
  // The plain job declares only the version its LWPOLYLINE and SPLINE need.
  ASSERT_TRUE(plain.starts_with(kPlainR2000Head + "0\nSECTION\n2\nENTITIES\n")) << plain;
  const std::string entities = plain.substr(kPlainR2000Head.size());
  const std::string cam = content(keys, Json(true));
  // Two copies of each, 3 apart: 10 x 5, 10 x 5, 4 x 1, 4 x 1.
  EXPECT_EQ(cam,
            "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1015\n9\n$INSUNITS\n70\n1\n"
            "9\n$MEASUREMENT\n70\n0\n"
            "9\n$EXTMIN\n10\n0\n20\n0\n30\n0\n9\n$EXTMAX\n10\n37\n20\n5\n30\n0\n"
            "0\nENDSEC\n" +
                kLayerTableHead + "70\n4\n" + layer("4", "Outline", 3) + layer("5", "Curves", 7) +
                layer("6", "Holes", 1) + layer("7", "0", 7) + "0\nENDTAB\n" + kStandardStyleTable +
                "0\nENDSEC\n" + entities);
  // R12 copies alone leave the plain job as it always was.
  EXPECT_TRUE(content({"plate"}, Json(false)).starts_with("0\nSECTION\n2\nENTITIES\n"));
}

TEST_F(PartLibraryCamJob, VersionAndUnitsFollowTheSources) {
  const struct {
    std::string first;
    std::string second;
    std::string head;
  } cases[] = {
      // R12 sources stay R12; agreeing units are declared.
      {r12_drawing("", "4"), r12_drawing("AC1009", "4"),
       "9\n$ACADVER\n1\nAC1009\n9\n$INSUNITS\n70\n4\n9\n$MEASUREMENT\n70\n1\n"},
      // The highest stated version wins; the first declared unit is the file's.
      {r12_drawing("AC1018", "1"), r2000_drawing("AC1015", "4"),
       "9\n$ACADVER\n1\nAC1018\n9\n$INSUNITS\n70\n1\n9\n$MEASUREMENT\n70\n0\n"},
      // R2000 entities raise an unstated version; a source without units takes the file's.
      {r2000_drawing("", "1"), r12_drawing("AC1009", ""),
       "9\n$ACADVER\n1\nAC1015\n9\n$INSUNITS\n70\n1\n9\n$MEASUREMENT\n70\n0\n"},
      // A version that is no version counts as unstated.
      {r12_drawing("R12", "1"), r12_drawing("", "1"),
       "9\n$ACADVER\n1\nAC1009\n9\n$INSUNITS\n70\n1\n9\n$MEASUREMENT\n70\n0\n"},
      // Nothing declared, or only unitless: inches. A later declared unit is the file's.
      {r12_drawing("", ""), r12_drawing("", ""),
       "9\n$ACADVER\n1\nAC1009\n9\n$INSUNITS\n70\n1\n9\n$MEASUREMENT\n70\n0\n"},
      {r12_drawing("", "0"), r12_drawing("", "4"),
       "9\n$ACADVER\n1\nAC1009\n9\n$INSUNITS\n70\n4\n9\n$MEASUREMENT\n70\n1\n"},
  };
  for (const auto& c : cases) {
    store("a", c.first);
    store("b", c.second);
    const std::string cam = content({"a", "b"}, Json(true));
    EXPECT_TRUE(cam.starts_with("0\nSECTION\n2\nHEADER\n" + c.head + "9\n$EXTMIN\n")) << cam;
  }
}

// A metric drawing (millimetres): a 100 long LINE in its own DASHDOT linetype, defined in its
// LTYPE table, and a CIRCLE of radius 10 at (50, 25). Extents 100 x 35.
std::string metric_drawing(std::string_view insunits) {
  return header("AC1009", insunits) +
         section("TABLES",
                 "0\nTABLE\n2\nLTYPE\n70\n1\n0\nLTYPE\n2\nDASHDOT\n70\n0\n3\nDash dot\n"
                 "72\n65\n73\n4\n40\n1.4\n49\n1.0\n49\n-0.2\n49\n0.0\n49\n-0.2\n0\nENDTAB\n") +
         section("ENTITIES",
                 "0\nLINE\n8\nCut\n6\nDASHDOT\n10\n0\n20\n0\n30\n0\n11\n100\n21\n0\n31\n0\n"
                 "0\nCIRCLE\n8\nHoles\n10\n50\n20\n25\n30\n0\n40\n10\n") +
         "0\nEOF\n";
}

TEST_F(PartLibraryCamJob, DrawingsOfOtherUnitsAreScaledToTheFilesUnitAndNamed) {
  const struct {
    std::string plate_units;  // the 4 x 1 plate, first in the request
    std::string metric_units;
    int insunits;
    Json converted;
    std::string radius;      // the CIRCLE's radius as written
    std::string line_end_x;  // the first metric copy's LINE end
  } cases[] = {
      {"1", "4", 1,
       Json::array({{{"partNumber", "metric"}, {"fromUnits", "mm"}, {"toUnits", "in"}}}),
       "40\n0.39370078740157477\n", "11\n17.937007874015748\n"},
      {"4", "1", 4,
       Json::array({{{"partNumber", "metric"}, {"fromUnits", "in"}, {"toUnits", "mm"}}}),
       "40\n254\n", "11\n2554\n"},
      {"4", "5", 4,
       Json::array({{{"partNumber", "metric"}, {"fromUnits", "cm"}, {"toUnits", "mm"}}}),
       "40\n100\n", "11\n1014\n"},
      // A drawing that states no units is taken to be in the file's.
      {"5", "", 5, Json::array(), "40\n10\n", "11\n114\n"},
  };
  for (const auto& c : cases) {
    store("plate", r12_drawing("AC1009", c.plate_units));
    store("metric", metric_drawing(c.metric_units));
    const CommandAnswer answer = invoke({"plate", "metric"}, Json(true));
    ASSERT_EQ(answer.kind, CommandAnswer::Kind::ok) << answer.error;
    const Json& record = answer.result[0];
    const std::string cam = record["content"];
    EXPECT_TRUE(cam.find("$INSUNITS\n70\n" + std::to_string(c.insunits) + "\n") !=
                std::string::npos)
        << c.plate_units;
    EXPECT_NE(cam.find(c.radius), std::string::npos) << c.plate_units;
    EXPECT_NE(cam.find(c.line_end_x), std::string::npos) << c.plate_units << "\n" << cam;
    EXPECT_EQ(record.value("convertedDrawings", Json::array()), c.converted) << record.dump();
  }

  // The plain form lays the drawings out as they are and converts nothing.
  store("plate", r12_drawing("AC1009", "1"));
  store("metric", metric_drawing("4"));
  const CommandAnswer plain = invoke({"plate", "metric"}, Json(false));
  ASSERT_EQ(plain.kind, CommandAnswer::Kind::ok) << plain.error;
  EXPECT_FALSE(plain.result[0].contains("convertedDrawings"));
  const std::string text = plain.result[0]["content"];
  EXPECT_NE(text.find("11\n114\n"), std::string::npos) << text;
  EXPECT_NE(text.find("40\n10\n"), std::string::npos);
}

// The CAM form writes a moved coordinate with every digit it has, so a copy keeps its geometry
// however far it moves; six decimals would close a drawing smaller than a millionth to a point.
TEST_F(PartLibraryCamJob, MovedCoordinatesKeepTheirPrecisionInTheCamForm) {
  store("speck", section("ENTITIES",
                         "0\nLINE\n8\n0\n10\n360.0001481\n20\n-272.5057512\n"
                         "11\n360.0001484\n21\n-272.5057509\n") +
                     "0\nEOF\n");
  const auto line_of = [](const std::string& text) {
    std::vector<double> values;
    for (const char* code : {"\n10\n", "\n20\n", "\n11\n", "\n21\n"}) {
      const std::size_t at = text.find(code, text.find("\nLINE\n"));
      values.push_back(std::stod(text.substr(at + 4)));
    }
    return values;
  };
  const std::vector<double> cam = line_of(content({"speck"}, Json(true)));
  EXPECT_EQ(cam[0], 0);
  EXPECT_EQ(cam[1], 0);
  EXPECT_NEAR(cam[2], 360.0001484 - 360.0001481, 1e-9 * 3e-7);
  EXPECT_NEAR(cam[3], -272.5057509 - -272.5057512, 1e-9 * 3e-7);
  // The plain form keeps its six decimals.
  EXPECT_EQ(line_of(content({"speck"}, Json(false))), std::vector<double>({0, 0, 0, 0}));
}

TEST_F(PartLibraryCamJob, ASwitchThatIsNotTrueOrFalseIsRefused) {
  store("plate", r12_drawing("", ""));
  const CommandAnswer answer = invoke({"plate"}, Json("yes"));
  EXPECT_EQ(answer.kind, CommandAnswer::Kind::refused);
  EXPECT_TRUE(answer.error.starts_with("invalid args `dxfForCam`")) << answer.error;
}

TEST_F(PartLibraryCamJob, TheOwnReaderCatchesATextThatDoesNotReadBack) {
  const std::string head = "0\nSECTION\n2\nHEADER\n9\n$INSUNITS\n70\n1\n0\nENDSEC\n";
  const std::string body = "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n0\nENDSEC\n0\nEOF\n";
  EXPECT_EQ(check_cam_job_text(head + body, 1, 1), std::nullopt);
  EXPECT_NE(check_cam_job_text(head + body, 1, 2), std::nullopt);
  EXPECT_NE(check_cam_job_text(body, 1, 1), std::nullopt);
  EXPECT_NE(check_cam_job_text("0\nSECTION\nx\n" + body, 1, 1), std::nullopt);
}

#ifndef _WIN32
// What ezdxf (Debian's python3-ezdxf) reads in a job text; discarded when it could not.
Json read_with_ezdxf(const fs::path& file, std::string_view text) {
  write_bytes(file, text);
  const std::string command =
      "/usr/bin/python3 '" KERFWISE_TEST_READERS "/ezdxf-part-job.py' '" + file.string() + "' 2>&1";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  if (!pipe) return Json(Json::value_t::discarded);
  std::string out;
  char buffer[4096];
  while (const std::size_t n = fread(buffer, 1, sizeof buffer, pipe.get())) out.append(buffer, n);
  const Json read = Json::parse(out, nullptr, false);
  EXPECT_FALSE(read.is_discarded()) << out;
  return read;
}

// ezdxf reads the job strictly: R2000 entities keep their closed flag, layer and degree, and
// its audit finds nothing to fix.
TEST_F(PartLibraryCamJob, EzdxfReadsR2000CopiesAsTheyAre) {
  store("curve", r2000_drawing("AC1015", "1"));
  store("plate", r12_drawing("AC1009", "1"));
  const Json read = read_with_ezdxf(root_ / "job.dxf", content({"curve", "plate"}, Json(true)));
  ASSERT_FALSE(read.is_discarded());
  EXPECT_EQ(read["version"], "AC1015");
  EXPECT_EQ(read["insunits"], 1);
  EXPECT_EQ(read["problems"], Json::array()) << read["problems"].dump();
  EXPECT_EQ(read["layers"]["Outline"], 3);
  EXPECT_EQ(read["layers"]["Holes"], 1);
  const Json expected_entity[] = {
      {{"type", "LWPOLYLINE"}, {"layer", "Outline"}, {"closed", true}},
      {{"type", "SPLINE"}, {"layer", "Curves"}, {"degree", 3}},
      {{"type", "LINE"}, {"layer", "Holes"}},
      {{"type", "LINE"}, {"layer", "0"}},
  };
  ASSERT_EQ(read["entities"].size(), 8u) << read["entities"].dump();
  // Two copies of each drawing, in placement order.
  for (std::size_t i = 0; i < 8; ++i) {
    const std::size_t kind = (i < 4 ? 0 : 2) + i % 2;
    EXPECT_EQ(read["entities"][i], expected_entity[kind]) << i;
  }
  EXPECT_EQ(read["extmin"], read["measured"][0]);
  EXPECT_EQ(read["extmax"], read["measured"][1]);
}

// A drawing's texts name styles its STYLE table defined; the job has no such entries, so it
// defines each style the copies name. Its MTEXT needs a version after R12, which the plain job
// declares too, or a reader takes it for R12 and puts the MTEXT at the origin.
TEST_F(PartLibraryCamJob, EzdxfFindsEveryStyleTheCopiesNameAndTheirTextsWherePlaced) {
  store("titled",
        header("AC1015", "4") +
            section("ENTITIES",
                    "0\nLINE\n100\nAcDbEntity\n8\n0\n100\nAcDbLine\n10\n0\n20\n0\n11\n40\n21\n20\n"
                    "0\nTEXT\n100\nAcDbEntity\n8\n0\n100\nAcDbText\n10\n5\n20\n5\n40\n2\n1\nA1\n"
                    "7\ntblock\n100\nAcDbText\n"
                    "0\nMTEXT\n100\nAcDbEntity\n8\n0\n100\nAcDbMText\n10\n20\n20\n10\n40\n2\n"
                    "1\nNote\n7\nSLDTEXTSTYLE0\n") +
            "0\nEOF\n");
  for (const bool cam : {false, true}) {
    const Json read = read_with_ezdxf(root_ / "job.dxf", content({"titled"}, Json(cam)));
    ASSERT_FALSE(read.is_discarded());
    EXPECT_EQ(read["version"], "AC1015") << cam;
    // The second copy lies 43 further along: 40 wide and 3 apart.
    const Json expected = Json::array(
        {Json::array({5, 5}), Json::array({20, 10}), Json::array({48, 5}), Json::array({63, 10})});
    Json inserts = Json::array();
    for (const Json& entity : read["entities"]) {
      if (entity.contains("insert")) inserts.push_back(entity["insert"]);
    }
    EXPECT_EQ(inserts, expected) << cam << read["entities"].dump();
    if (!cam) continue;
    EXPECT_EQ(read["problems"], Json::array()) << read["problems"].dump();
    EXPECT_EQ(read["insunits"], 4);
    EXPECT_EQ(read["measurement"], 1);
  }
}

// A drawing's own linetype reaches the job with its definition, so the audit keeps it on its
// entities; the declared extents are what ezdxf measures, scaled copies included, in R12 and
// R2000 jobs alike.
TEST_F(PartLibraryCamJob, EzdxfKeepsTheDrawingsLinetypesAndMeasuresTheDeclaredExtents) {
  for (const bool r2000 : {false, true}) {
    store("plate", r2000 ? r2000_drawing("AC1015", "1") : r12_drawing("AC1009", "1"));
    store("metric", metric_drawing("4"));
    const Json read = read_with_ezdxf(root_ / "job.dxf", content({"plate", "metric"}, Json(true)));
    ASSERT_FALSE(read.is_discarded());
    EXPECT_EQ(read["problems"], Json::array()) << read["problems"].dump();
    EXPECT_EQ(read["insunits"], 1);
    EXPECT_NE(std::find(read["linetypes"].begin(), read["linetypes"].end(), "DASHDOT"),
              read["linetypes"].end())
        << read["linetypes"].dump();
    std::size_t dashed = 0;
    for (const Json& entity : read["entities"]) dashed += entity.value("linetype", "") == "DASHDOT";
    EXPECT_EQ(dashed, 2u) << read["entities"].dump();
    EXPECT_EQ(read["extmin"], read["measured"][0]) << r2000;
    EXPECT_EQ(read["extmax"], read["measured"][1]) << r2000;
    // Two 100 mm metric copies after two plates: 3.937008 in each.
    EXPECT_NEAR(read["measured"][1][0].get<double>() - read["measured"][0][0].get<double>(),
                r2000 ? 10 + 3 + 10 + 3 + 100 / 25.4 + 3 + 100 / 25.4
                      : 4 + 3 + 4 + 3 + 100 / 25.4 + 3 + 100 / 25.4,
                1e-5);
  }
}

// dxf2gcode (Debian's dxf2gcode, through the test launcher) cuts a job of inch and millimetre
// drawings in inches, the millimetre copies at their true size.
TEST_F(PartLibraryCamJob, Dxf2gcodeCutsMixedUnitsInInchesAtTrueSize) {
  store("plate", r12_drawing("AC1009", "1"));
  store("metric", metric_drawing("4"));
  const fs::path job = root_ / "job.dxf";
  write_bytes(job, content({"plate", "metric"}, Json(true)));
  const fs::path runtime = root_ / "runtime";
  fs::create_directories(runtime);
  fs::permissions(runtime, fs::perms::owner_all);
  const fs::path gcode = root_ / "job.ngc";
  const std::string command =
      "QT_QPA_PLATFORM=offscreen HOME='" + root_.path().string() + "' XDG_RUNTIME_DIR='" +
      runtime.string() + "' /usr/bin/python3 '" KERFWISE_TEST_READERS "/dxf2gcode-run.py' -q -e '" +
      gcode.string() + "' '" + job.string() + "' 2>&1";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  ASSERT_TRUE(pipe);
  std::string log;
  char buffer[4096];
  while (const std::size_t n = fread(buffer, 1, sizeof buffer, pipe.get())) log.append(buffer, n);
  const std::string out = read_bytes(gcode);
  ASSERT_FALSE(out.empty()) << log;
  EXPECT_NE(out.find("\nG20 "), std::string::npos) << out;
  // The farthest cut: the second metric copy's 100 mm line ends 3 + 3.937008 beyond the first.
  double farthest = 0;
  std::size_t at = 0;
  while ((at = out.find("\nG1 X", at)) != std::string::npos) {
    at += 6;
    farthest = std::max(farthest, std::strtod(out.c_str() + at, nullptr));
  }
  EXPECT_NEAR(farthest, 4 + 3 + 4 + 3 + 100 / 25.4 + 3 + 100 / 25.4, 0.001) << out;
}

// What a command prints, standard error included.
std::string output_of(const std::string& command) {
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen((command + " 2>&1").c_str(), "r"), pclose);
  if (!pipe) return {};
  std::string out;
  char buffer[4096];
  while (const std::size_t n = fread(buffer, 1, sizeof buffer, pipe.get())) out.append(buffer, n);
  return out;
}

// A millimetre job in both forms through the importers of a drawing program, a CAD program and
// LibreCAD: Inkscape takes the scale from $MEASUREMENT alone, FreeCAD skips the pair after
// "LAYER" and then wants the layer's name.
TEST_F(PartLibraryCamJob, InkscapeFreecadAndLibrecadReadTheJobInBothForms) {
  // An R12 drawing, so the CAM head is R12 too: its entries carry no handles.
  store("metric", metric_drawing("4"));
  const std::string qt = "QT_QPA_PLATFORM=offscreen HOME='" + root_.path().string() + "' ";
  for (const bool cam : {false, true}) {
    const fs::path job = root_ / (cam ? "cam.dxf" : "plain.dxf");
    write_bytes(job, content({"metric"}, Json(cam)));
    const std::string svg = output_of(
        "PYTHONPATH=/usr/share/inkscape/extensions /usr/bin/python3 "
        "/usr/share/inkscape/extensions/dxf_input.py --scalemethod=file '" +
        job.string() + "'");
    // Millimetres are read at a scale of 1 once the file says so; the plain form says nothing,
    // which Inkscape takes for inches.
    EXPECT_NE(svg.find(cam ? "scale = 1.000000" : "scale = 25.400000"), std::string::npos)
        << cam << svg.substr(0, 2000);
    const std::string freecad =
        output_of(qt + "KERFWISE_DXF='" + job.string() +
                  "' freecadcmd '" KERFWISE_TEST_READERS "/freecad-texts.py'");
    EXPECT_NE(freecad.find("TEXTS ["), std::string::npos) << freecad;
    EXPECT_EQ(freecad.find("layer"), std::string::npos) << cam << freecad;
    const fs::path pdf_folder = root_ / (cam ? "pdf-cam" : "pdf-plain");
    const std::string librecad = output_of(qt + "librecad dxf2pdf -a -m -t '" +
                                           pdf_folder.string() + "' '" + job.string() + "'");
    const std::string pdf = read_bytes(pdf_folder / (cam ? "cam.pdf" : "plain.pdf"));
    EXPECT_TRUE(pdf.starts_with("%PDF-")) << cam << librecad;
  }
}
#endif

}  // namespace
}  // namespace kerfwise
