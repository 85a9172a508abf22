// The pieces of a job DXF text: coordinate text, the final wrapper check, file names.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "core/dxf/coordinate_text.h"
#include "core/dxf/drawing_analysis.h"
#include "core/part_library/job_layout.h"
#include "core/part_library/job_names.h"
#include "core/text/case_fold.h"

namespace kerfwise {
namespace {

TEST(CoordinateText, SixDecimalsWithoutTrailingZeros) {
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {13, "13"},
      {11.5, "11.5"},
      {0.1 + 0.2, "0.3"},
      {-0.0000001, "0"},  // rounds to -0.000000, written 0
      {-0.0, "0"},
      {0, "0"},
      {2.0000004, "2"},
      {2.0000006, "2.000001"},
      {-3.25, "-3.25"},
      {1e20, "100000000000000000000"},
      {123456.789, "123456.789"},
      // Exact binary ties at the seventh decimal go to the even digit.
      {0.0078125, "0.007812"},
      {0.0234375, "0.023438"},
      {-0.0078125, "-0.007812"},
  };
  for (const auto& c : cases) EXPECT_EQ(coordinate_text(c.value), c.text) << c.value;
}

// The definition written out plainly: the exact value rounded to six decimals by the library.
std::string six_decimal_text(double value) {
  char buffer[400];
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
  std::string text(buffer, result.ptr);
  while (text.ends_with('0')) text.pop_back();
  if (text.ends_with('.')) text.pop_back();
  return text == "-0" ? "0" : text;
}

TEST(CoordinateText, MatchesTheExactRoundingNearTiesAndAtLargeValues) {
  std::mt19937_64 random(12);
  std::vector<double> values;
  for (int i = 0; i < 20000; ++i) {
    // Values a hair either side of a tie at the seventh decimal, over the whole usual range.
    const double millionths = static_cast<double>(random() % 100000000000000ULL) + 0.5;
    const double tie = millionths / 1e6;
    values.push_back(tie);
    values.push_back(std::nextafter(tie, 0.0));
    values.push_back(std::nextafter(tie, 1e300));
    values.push_back(-tie);
    // Plain drawing coordinates and values around the size where the quick way stops.
    values.push_back(static_cast<double>(random() % 2000000) / 1000.0 - 1000.0);
    values.push_back(1e8 * (0.999 + static_cast<double>(random() % 2000) / 1e6));
  }
  for (const double value : values) {
    ASSERT_EQ(coordinate_text(value), six_decimal_text(value)) << std::hexfloat << value;
  }
}

TEST(JobDxfCheck, WrapperAndWholePairs) {
  const std::string invalid_wrapper =
      "Kerfwise generated an invalid DXF wrapper before saving. No file was written.";
  const struct {
    std::string text;
    std::string error;  // empty: sound
  } cases[] = {
      {"0\nSECTION\n2\nENTITIES\n0\nENDSEC\n0\nEOF\n", ""},
      {"0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n0\nENDSEC\n0\nEOF\n", ""},
      // A carriage return before a line feed is not part of the line.
      {"0\r\nSECTION\r\n2\r\nENTITIES\n0\nENDSEC\n0\nEOF\n", ""},
      {"", invalid_wrapper},
      {"0\nSECTION\n2\nENTITIES\n", invalid_wrapper},
      {"0\nSECTION\n2\nHEADER\n0\nENDSEC\n0\nEOF\n", invalid_wrapper},
      {"0\nSECTION\n2\nENTITIES\n0\nENDSEC\n0\nEOF", invalid_wrapper},
      {"0\nSECTION\n2\nENTITIES\n0\nLINE\n0\nENDSEC\n0\nEOF\n0\n", invalid_wrapper},
      {"0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\nENDSEC\n0\nEOF\n",
       "Kerfwise generated an incomplete DXF code/value pair (11 logical lines). No file was "
       "written."},
  };
  for (const auto& c : cases) {
    const std::optional<std::string> error = check_job_dxf_text(c.text);
    EXPECT_EQ(error.value_or(""), c.error) << c.text;
  }
}

// Moved coordinates are longer than the stored "0"s, so the stored sizes underestimate the text:
// the layout's own count is what stops it at the limit.
TEST(JobLayout, StopsAtTheTextLimitCountingMovedCoordinates) {
  const std::string text =
      "0\nSECTION\n2\nENTITIES\n0\nLINE\n10\n0\n20\n0\n11\n9\n21\n9\n0\nENDSEC\n0\nEOF\n";
  const Expected<DrawingAnalysis> analysis = analyze_part_drawing(text);
  ASSERT_TRUE(analysis.ok()) << analysis.error();
  const CopyTemplate drawing(*analysis);
  const ProductionLine lines[] = {{&drawing, 1000, "k", "P", 1}};
  const double estimate = estimate_job_text_size(lines);

  const LaidOutGroup whole = lay_out_group(lines, 1000.123457);
  ASSERT_FALSE(whole.stopped);
  ASSERT_GT(static_cast<double>(whole.text.size()), 1.5 * estimate) << "the case needs long moves";

  const auto limit = static_cast<std::uint64_t>(estimate * 1.2);
  const LaidOutGroup stopped = lay_out_group(lines, 1000.123457, limit);
  EXPECT_TRUE(stopped.stopped);
  EXPECT_LT(stopped.copies.size(), 1000u);
  // Never more than one copy beyond the limit, and the projection is of the whole text.
  EXPECT_LE(stopped.text.size(), limit + text.size());
  EXPECT_NEAR(stopped.projected_size, static_cast<double>(whole.text.size()),
              0.05 * static_cast<double>(whole.text.size()));
}

TEST(PartJobNames, FileNamesAndFoldersWithTheirDefaults) {
  EXPECT_EQ(part_job_file_name("Smith Cabinets", "Kitchen", "Maple Plywood"),
            "Smith Cabinets - Kitchen - Part Library - Maple Plywood.dxf");
  EXPECT_EQ(part_job_file_name("Smith / Jones", "Kitchen: Phase 2?", "A/B"),
            "Smith _ Jones - Kitchen_ Phase 2_ - Part Library - A_B.dxf");
  // Blank customer and job: the file name says Customer and Job, the folder Part Library Job.
  EXPECT_EQ(part_job_file_name(" \t", "\u00a0", "MDF"), "Customer - Job - Part Library - MDF.dxf");
  EXPECT_EQ(output_category_folder(part_job_output_file("out", "  ", "", "a.dxf")),
            std::filesystem::path("out/Customer/Part Library Job/DXF"));
  EXPECT_EQ(output_category_folder(part_job_output_file("out", "Smith/Jones", "Kitchen.", "a.dxf")),
            std::filesystem::path("out/Smith_Jones/Kitchen/DXF"));
  // A name of only full stops is not blank: it is made safe to Untitled, not Customer.
  EXPECT_EQ(part_job_file_name("..", "Job 7", "MDF"), "Untitled - Job 7 - Part Library - MDF.dxf");
}

TEST(PartJobNames, NamesThatADiskWouldConfuseAreKeptApart) {
  EXPECT_EQ(keep_file_names_apart(
                {"C - J - Part Library - A_B.dxf", "C - J - Part Library - MDF.dxf",
                 "C - J - Part Library - A_B.dxf", "C - J - Part Library - mdf.dxf",
                 "C - J - Part Library - MDF (2).dxf", "C - J - Part Library - a_b.dxf"}),
            (std::vector<std::string>{
                "C - J - Part Library - A_B.dxf", "C - J - Part Library - MDF.dxf",
                "C - J - Part Library - A_B (2).dxf", "C - J - Part Library - mdf (2).dxf",
                "C - J - Part Library - MDF (2) (2).dxf", "C - J - Part Library - a_b (3).dxf"}));
  EXPECT_EQ(
      keep_file_names_apart({"x - Érable.dxf", "x - éRABLE.dxf", "x - Ель.dxf", "x - ЕЛЬ.dxf"}),
      (std::vector<std::string>{"x - Érable.dxf", "x - éRABLE (2).dxf", "x - Ель.dxf",
                                "x - ЕЛЬ (2).dxf"}));
}

TEST(CaseFold, LettersOfTheCommonScripts) {
  EXPECT_EQ(fold_case("MDF Ø×ÀÞ ĀĹŸŽ ΣΩ ЁЯ 3/4\""), "mdf ø×àþ āĺÿž σω ёя 3/4\"");
  // Bytes that are not UTF-8 pass through unchanged.
  EXPECT_EQ(fold_case("A\xC3"), "a\xC3");
  EXPECT_EQ(fold_case("\xE2\x82\xAC\xFF"), "\xE2\x82\xAC\xFF");
}

}  // namespace
}  // namespace kerfwise
