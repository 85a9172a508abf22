// The outline a part is nested by: curves flattened within the tolerance, pieces joined end to
// end into loops, the largest loop taken; a drawing without a closed loop, or with geometry
// outside its largest one, is nested by its box.
#include "core/nesting/part_outline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/dxf/drawing_analysis.h"

namespace kerfwise {
namespace {

std::string drawing(const std::string& entities) {
  return "0\nSECTION\n2\nENTITIES\n" + entities + "0\nENDSEC\n0\nEOF\n";
}

std::string line(double x0, double y0, double x1, double y1) {
  return "0\nLINE\n8\n0\n10\n" + std::to_string(x0) + "\n20\n" + std::to_string(y0) + "\n11\n" +
         std::to_string(x1) + "\n21\n" + std::to_string(y1) + "\n";
}

TEST(PartOutline, LoopsAreJoinedFlattenedAndTheLargestIsTheOutline) {
  constexpr double kPiValue = 3.14159265358979323846;
  // An arched door of lines and an arc drawn in no particular order or direction, with a bore.
  const std::string door = line(15, 0, 0, 0) + line(15, 24, 15, 0) + line(0, 0, 0, 24) +
                           "0\nARC\n8\n0\n10\n7.5\n20\n24\n40\n7.5\n50\n0\n51\n180\n" +
                           "0\nCIRCLE\n8\n0\n10\n2\n20\n5\n40\n0.6\n";
  // A rounded rectangle: bulges of a quarter turn at its four corners.
  const std::string rounded =
      "0\nLWPOLYLINE\n8\n0\n90\n8\n70\n1\n"
      "10\n1\n20\n0\n10\n9\n20\n0\n42\n0.41421356\n10\n10\n20\n1\n10\n10\n20\n5\n42\n0.41421356\n"
      "10\n9\n20\n6\n10\n1\n20\n6\n42\n0.41421356\n10\n0\n20\n5\n10\n0\n20\n1\n42\n0.41421356\n";
  struct Case {
    const char* name;
    std::string entities;
    bool closed;
    double area;
    double width;
    double height;
  };
  const Case cases[] = {
      {"door", door, true, 15 * 24 + kPiValue * 7.5 * 7.5 / 2, 15, 31.5},
      {"rounded bracket", rounded, true, 60 - (4 - kPiValue), 10, 6},
      {"an open V and a note", line(0, 10, 5, 0) + line(5, 0, 10, 10), false, 100, 10, 10},
      // A square with a stroke outside it: the stroke would be cut into a neighbour.
      {"geometry outside the loop",
       line(0, 0, 4, 0) + line(4, 0, 4, 4) + line(4, 4, 0, 4) + line(0, 4, 0, 0) + line(6, 0, 6, 4),
       false, 24, 6, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The analysis reads the text in place: it must outlive it.
    const std::string text = drawing(c.entities);
    const Expected<DrawingAnalysis> analysis = analyze_part_drawing(text);
    ASSERT_TRUE(analysis) << analysis.error();
    const PartOutline outline = part_outline(*analysis, 0.01);
    EXPECT_EQ(outline.closed, c.closed);
    // Chords lie inside the curve, within the tolerance along its length.
    EXPECT_NEAR(outline.area, c.area, 0.01 * 60);
    EXPECT_LE(outline.area, c.area + 1e-9);
    EXPECT_NEAR(outline.max_x - outline.min_x, c.width, 0.01);
    EXPECT_NEAR(outline.max_y - outline.min_y, c.height, 0.01);
    // Counter-clockwise, as the nester takes it.
    double twice = 0;
    for (std::size_t i = 0; i < outline.outer.size(); ++i) {
      const auto& a = outline.outer[i];
      const auto& b = outline.outer[(i + 1) % outline.outer.size()];
      twice += a.x * b.y - b.x * a.y;
    }
    EXPECT_NEAR(twice / 2, outline.area, 1e-6);
  }
}

TEST(PartOutline, AFinerToleranceFollowsTheCurveCloser) {
  const std::string text = drawing("0\nCIRCLE\n8\n0\n10\n0\n20\n0\n40\n10\n");
  const Expected<DrawingAnalysis> circle = analyze_part_drawing(text);
  ASSERT_TRUE(circle);
  const double full = 3.14159265358979323846 * 100;
  for (const double tolerance : {0.25, 0.01, 0.001}) {
    const PartOutline outline = part_outline(*circle, tolerance);
    EXPECT_TRUE(outline.closed);
    // The polygon's area falls short of the circle's by at most the band the chords cut off.
    EXPECT_LE(full - outline.area, 2 * 3.14159265358979323846 * 10 * tolerance) << tolerance;
    EXPECT_GT(full - outline.area, 0);
  }
}

}  // namespace
}  // namespace kerfwise
