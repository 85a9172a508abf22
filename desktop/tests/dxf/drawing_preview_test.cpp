/*
 * Builds small DXF texts from group lines and checks what analysis and preview make of them: the
 * SVG path, text boxes, points, view box and units. One helper wraps the entity lines in an
 * ENTITIES section, and a second analyses that text and returns the preview. The units test calls
 * the analysis directly instead, because it has to put its own header in front. Expected values
 * are exact, so a change in number formatting or command order shows up as well.
 */
#include "core/dxf/drawing_preview.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kerfwise {
namespace {

// Codes and values alternate, one to a line, so `body` needs an even number of strings starting
// with a code. With one missing, the closing 0 would be taken as a value and ENDSEC as a group
// code. `header` must be empty or end with a line end.
std::string drawing_of(const std::string& header, const std::vector<std::string>& body) {
  std::string text = header;
  text += "0\nSECTION\n2\nENTITIES\n";
  for (const std::string& line : body) text += line + "\n";
  return text + "0\nENDSEC\n0\nEOF\n";
}

// The analysed drawing is destroyed on return, so nothing the tests read from the preview may
// point into it.
DrawingPreview preview_of(const std::vector<std::string>& body) {
  const Expected<AnalysedDrawing> drawing = analyze_owned_part_drawing(drawing_of("", body));
  EXPECT_TRUE(drawing.ok()) << drawing.error();
  return preview_drawing(drawing->analysis);
}

// Exact pictures of small drawings: Y turned downwards, counter-clockwise arcs and positive
// bulges drawn in SVG's negative-angle direction (sweep flag 0).
TEST(DrawingPreview, DrawsEachKindWithYTurnedDown) {
  struct Case {
    const char* name;
    std::vector<std::string> body;
    // The path is compared as text, flags included. The arc from 90 to 0 degrees runs
    // counter-clockwise through 270 degrees, more than half a turn, so its large-arc flag is 1;
    // the quarter arc has 0.
    std::string path;
  };
  // The circle's radius of -2 counts as 2, so it starts at x = 10 + 2 = 12. It is drawn as two
  // halves because an SVG arc that ends where it starts draws nothing. A bulge of 1 or -1 is a
  // half circle on the chord: 10 long gives radius 5, 4 long gives radius 2. SOLID stores its last
  // two corners crosswise, so (0,2) and (2,2) are swapped to go round the outline.
  const std::vector<Case> cases = {
      {"line", {"0", "LINE", "10", "0", "20", "0", "11", "4", "21", "2"}, "M0 0L4 -2"},
      {"circle",
       {"0", "CIRCLE", "10", "10", "20", "5", "40", "-2"},
       "M12 -5A2 2 0 0 0 8 -5A2 2 0 0 0 12 -5Z"},
      {"quarter arc from 0 to 90 degrees",
       {"0", "ARC", "10", "0", "20", "0", "40", "10", "50", "0", "51", "90"},
       "M10 0A10 10 0 0 0 0 -10"},
      {"arc across 0 degrees takes the long way when it is long",
       {"0", "ARC", "10", "0", "20", "0", "40", "10", "50", "90", "51", "0"},
       "M0 -10A10 10 0 1 0 10 0"},
      {"closed lwpolyline with a counter-clockwise half circle",
       {"0", "LWPOLYLINE", "70", "1", "10", "0", "20", "0", "42", "1", "10", "10", "20", "0", "10",
        "10", "20", "10"},
       "M0 0A5 5 0 0 0 10 0L10 -10L0 0Z"},
      {"polyline with vertices and a clockwise bulge",
       {"0", "POLYLINE", "10", "0", "20",     "0",  "0",  "VERTEX", "10", "0", "20",
        "0", "42",       "-1", "0", "VERTEX", "10", "4",  "20",     "0",  "0", "SEQEND",
        "0", "LINE",     "10", "0", "20",     "0",  "11", "0",      "21", "4"},
       "M0 0A2 2 0 0 1 4 0M0 0L0 -4"},
      {"solid corners crosswise",
       {"0", "SOLID", "10", "0", "20", "0", "11", "2", "21", "0", "12", "0", "22", "2", "13", "2",
        "23", "2"},
       "M0 0L2 0L2 -2L0 -2Z"},
  };
  for (const Case& c : cases) {
    const DrawingPreview preview = preview_of(c.body);
    EXPECT_EQ(preview.path, c.path) << c.name;
    EXPECT_TRUE(preview.complete) << c.name;
  }
}

TEST(DrawingPreview, ViewBoxTextsPointsAndWhatCannotBeDrawn) {
  const DrawingPreview preview = preview_of(
      {"0",  "LINE", "10", "1",      "20", "2",     "11", "5",    "21", "8",     "0",  "TEXT",
       "10", "1",    "20", "2",      "40", "0.5",   "1",  "Köln", "0",  "POINT", "10", "3",
       "20", "4",    "0",  "INSERT", "2",  "BLOCK", "10", "9",    "20", "9",     "0",  "HATCH"});
  // The line from (1,2) to (5,8) sets the box: x runs from 1 to 5 and the turned y from -8 to -2.
  // The INSERT at (9,9) must not widen it; counting that point would give a width of 8.
  EXPECT_DOUBLE_EQ(preview.min_x, 1);
  EXPECT_DOUBLE_EQ(preview.min_y, -8);
  EXPECT_DOUBLE_EQ(preview.width, 4);
  EXPECT_DOUBLE_EQ(preview.height, 6);
  // Four characters (not five bytes) at 0.6 of the height, hanging from its top.
  ASSERT_EQ(preview.boxes.size(), 1u);
  // The numbers are left, top, width and height. The width is 4 x 0.6 x 0.5 = 1.2, and the top is
  // -2 - 0.5 = -2.5, so the text stands on its insertion point.
  EXPECT_EQ(preview.boxes[0], (std::array<double, 4>{1, -2.5, 1.2, 0.5}));
  ASSERT_EQ(preview.points.size(), 1u);
  EXPECT_EQ(preview.points[0], (std::array<double, 2>{3, -4}));
  // INSERT comes before HATCH in the drawing, so this list is not in file order.
  EXPECT_EQ(preview.not_drawn, (std::vector<std::string>{"HATCH", "INSERT"}));
  EXPECT_FALSE(preview.complete);
}

TEST(DrawingPreview, EllipsesAndSplinesBecomeSegmentsOnTheCurve) {
  // A full ellipse of half axes 3 and 1.5 and a clamped quadratic spline from (0,0) to (4,0)
  // whose middle is at (2, 1).
  const DrawingPreview preview = preview_of(
      {"0",  "ELLIPSE", "10", "0", "20", "0", "11", "3", "21", "0", "40", "0.5", "0",  "SPLINE",
       "71", "2",       "40", "0", "40", "0", "40", "0", "40", "1", "40", "1",   "40", "1",
       "10", "0",       "20", "0", "10", "2", "20", "2", "10", "4", "20", "0"});
  EXPECT_TRUE(preview.complete);
  // Looking for single points leaves the number of segments free, as long as the quarter turns of
  // the ellipse and the middle of the spline are among the segment ends.
  EXPECT_NE(preview.path.find("M3 0L"), std::string::npos) << preview.path;
  EXPECT_NE(preview.path.find("L-3 0"), std::string::npos) << preview.path;
  EXPECT_NE(preview.path.find("L0 -1.5"), std::string::npos) << preview.path;  // top, Y down
  EXPECT_NE(preview.path.find("M0 0L"), std::string::npos) << preview.path;
  // Halfway along, the control points weigh 1/4, 1/2 and 1/4, so y = 2 / 2 = 1, turned to -1.
  EXPECT_NE(preview.path.find("L2 -1L"), std::string::npos) << preview.path;
  EXPECT_TRUE(preview.path.ends_with("L4 0")) << preview.path;
}

// Whole-number groups too large for an int are drawn as if absent rather than converted, and
// ellipse parameters whose difference no double holds still give a picture.
TEST(DrawingPreview, NumbersOutOfRangeCountAsAbsent) {
  struct Case {
    const char* name;
    std::vector<std::string> with;
    std::vector<std::string> without;
  };
  // In C++, converting a double that does not fit an int is undefined, so the range has to be
  // checked before the conversion. Even 1e10 is too large for a 32-bit int. Comparing with the
  // same entity without the group avoids spelling out the defaults here.
  const std::vector<Case> cases = {
      {"polyline flags",
       {"0", "LWPOLYLINE", "70", "3.2e84", "10", "0", "20", "0", "10", "4", "20", "0", "10", "4",
        "20", "4"},
       {"0", "LWPOLYLINE", "10", "0", "20", "0", "10", "4", "20", "0", "10", "4", "20", "4"}},
      {"spline degree",
       {"0", "SPLINE", "71", "1e10", "10", "0", "20", "0", "10", "2", "20", "2", "10", "4", "20",
        "0"},
       {"0", "SPLINE", "10", "0", "20", "0", "10", "2", "20", "2", "10", "4", "20", "0"}},
      {"text attachment",
       {"0", "MTEXT", "71", "-1e300", "10", "1", "20", "2", "40", "1", "1", "Door"},
       {"0", "MTEXT", "10", "1", "20", "2", "40", "1", "1", "Door"}},
  };
  for (const Case& c : cases) {
    const DrawingPreview with = preview_of(c.with);
    const DrawingPreview without = preview_of(c.without);
    EXPECT_EQ(with.path, without.path) << c.name;
    EXPECT_EQ(with.boxes, without.boxes) << c.name;
  }
  // Both parameters are finite, but their difference of 3.4e308 overflows to infinity. Only the
  // start of the path and completeness are checked, not an exact picture.
  const DrawingPreview ellipse = preview_of({"0", "ELLIPSE", "10", "0", "20", "0", "11", "3", "21",
                                             "0", "40", "0.5", "41", "-1.7e308", "42", "1.7e308"});
  EXPECT_TRUE(ellipse.path.starts_with("M")) << ellipse.path;
  EXPECT_TRUE(ellipse.complete);
}

TEST(DrawingPreview, UnitsComeFromTheHeader) {
  struct Case {
    const char* header;
    std::string_view units;
  };
  // The variable name matches in any case, other variables may come first and the value may be
  // padded, as in the second case. An empty text stands both for a unit code without a name here
  // and for a drawing that states no unit.
  const std::vector<Case> cases = {
      {"0\nSECTION\n2\nHEADER\n9\n$INSUNITS\n70\n1\n0\nENDSEC\n", "in"},
      {"0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1015\n9\n$insunits\n70\n     4\n0\nENDSEC\n",
       "mm"},
      {"0\nSECTION\n2\nHEADER\n9\n$INSUNITS\n70\n5\n0\nENDSEC\n", "cm"},
      {"0\nSECTION\n2\nHEADER\n9\n$INSUNITS\n70\n6\n0\nENDSEC\n", "m"},
      {"0\nSECTION\n2\nHEADER\n9\n$INSUNITS\n70\n2\n0\nENDSEC\n", "ft"},
      {"0\nSECTION\n2\nHEADER\n9\n$INSUNITS\n70\n0\n0\nENDSEC\n", ""},     // unitless
      {"0\nSECTION\n2\nHEADER\n9\n$INSUNITS\n70\n3\n0\nENDSEC\n", ""},     // miles: not offered
      {"0\nSECTION\n2\nHEADER\n9\n$MEASUREMENT\n70\n1\n0\nENDSEC\n", ""},  // another variable
      {"0\nSECTION\n2\nTABLES\n9\n$INSUNITS\n70\n4\n0\nENDSEC\n", ""},     // not the header
      {"", ""},
  };
  for (const Case& c : cases) {
    // The single LINE is needed because a drawing without entities is refused before its units
    // could be checked.
    const Expected<DrawingAnalysis> analysis =
        analyze_part_drawing(drawing_of(c.header, {"0", "LINE", "10", "0", "20", "0"}));
    ASSERT_TRUE(analysis.ok()) << analysis.error();
    EXPECT_EQ(analysis->units, c.units) << c.header;
  }
}

}  // namespace
}  // namespace kerfwise
