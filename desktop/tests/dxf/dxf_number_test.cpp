/*
 * Checks the DXF number parser against a table of texts it must accept, with their values, and a
 * list it must refuse by returning no value.
 */
#include "core/dxf/dxf_number.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace kerfwise {
namespace {

TEST(DxfNumber, AcceptsTheGrammarsForms) {
  const double inf = std::numeric_limits<double>::infinity();
  // Numbers too large or too small for a double are not refused: they become infinity or 0 with
  // the sign kept for infinity.
  const std::vector<std::pair<std::string, double>> cases = {
      {"12", 12},          {"+10", 10},    {"-3.5", -3.5},
      {"5.", 5},           {".5", 0.5},    {"-.25", -0.25},
      {"1e3", 1000},       {"1E+3", 1000}, {"2.5e-1", 0.25},
      {".5e1", 5},         {"0007", 7},    {"inf", inf},
      {"-Infinity", -inf}, {"+INF", inf},  {"1e999", inf},
      {"-1e999", -inf},    {"1e-999", 0},  {"0.0000000000000000000001e-400", 0},
  };
  for (const auto& [text, expected] : cases) {
    const std::optional<double> value = parse_dxf_number(text);
    ASSERT_TRUE(value.has_value()) << text;
    EXPECT_EQ(*value, expected) << text;
  }
  // NaN is unequal even to itself, so these texts cannot go in the table above.
  for (const std::string text : {"nan", "NaN", "-nAn"}) {
    const std::optional<double> value = parse_dxf_number(text);
    ASSERT_TRUE(value.has_value()) << text;
    EXPECT_TRUE(std::isnan(*value)) << text;
  }
}

TEST(DxfNumber, RefusesEverythingElse) {
  // The whole text must match, so a good start such as the 1 in "1f" is not enough. The C function
  // strtod would take "0x1A", " 1" and "nan(1)", and blanks are not trimmed here either.
  for (const std::string text :
       {"",      "+",      "-",     ".",         "+.",   "e5",  ".e5", "1e",
        "1e+",   "1,5",    "1.5.2", "--1",       "+-1",  " 1",  "1 ",  "0x1A",
        "0x1p3", "nan(1)", "infin", "infinityy", "1e5x", "1..", "1f",  "Inf1"}) {
    EXPECT_FALSE(parse_dxf_number(text).has_value()) << '"' << text << '"';
  }
}

}  // namespace
}  // namespace kerfwise
