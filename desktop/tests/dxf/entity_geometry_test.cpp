// The entity decoder and its consumers: each small drawing is decoded once and measured by the
// true extents, pictured by the preview and prepared, and all three must agree; the guards keep
// hostile splines and parameters bounded.
#include "core/dxf/entity_geometry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "core/dxf/drawing_analysis.h"
#include "core/dxf/drawing_preparation.h"
#include "core/dxf/drawing_preview.h"
#include "core/dxf/true_extents.h"
#include "core/files/file_io.h"

namespace kerfwise {
namespace {

std::string drawing_of(const std::string& entities, const std::string& blocks = "") {
  std::string text;
  if (!blocks.empty()) text += "0\nSECTION\n2\nBLOCKS\n" + blocks + "0\nENDSEC\n";
  return text + "0\nSECTION\n2\nENTITIES\n" + entities + "0\nENDSEC\n0\nEOF\n";
}

// The end point of every path command and every mark of a preview, in drawing coordinates.
std::vector<geometry::Point> preview_points(const DrawingPreview& preview) {
  std::vector<geometry::Point> points;
  std::string path = preview.path;
  for (char& c : path) {
    if (c == 'M' || c == 'L' || c == 'Z') c = ' ';
  }
  std::size_t at = 0;
  while ((at = path.find('A')) != std::string::npos) {
    // A rx ry rotation large sweep x y: keep only x y.
    std::istringstream arc(path.substr(at + 1));
    double skip = 0;
    for (int i = 0; i < 5; ++i) arc >> skip;
    const auto rest = static_cast<std::size_t>(arc.tellg());
    path.replace(at, rest + 1, " ");
  }
  std::istringstream numbers(path);
  double x = 0;
  double y = 0;
  while (numbers >> x >> y) points.push_back({x, -y});
  for (const auto& p : preview.points) points.push_back({p[0], -p[1]});
  return points;
}

TEST(EntityGeometry, ExtentsPreviewAndPreparationAgreeOnEachEntity) {
  const struct {
    const char* name;
    std::string text;
    double min_x, min_y, max_x, max_y;
  } cases[] = {
      {"line", drawing_of("0\nLINE\n10\n1\n20\n2\n11\n-3\n21\n5\n"), -3, 2, 1, 5},
      {"circle of negative radius", drawing_of("0\nCIRCLE\n10\n10\n20\n5\n40\n-2\n"), 8, 3, 12, 7},
      {"arc across 0 degrees", drawing_of("0\nARC\n10\n0\n20\n0\n40\n10\n50\n350\n51\n10\n"),
       10 * std::cos(10 * kPi / 180), -10 * std::sin(10 * kPi / 180), 10,
       10 * std::sin(10 * kPi / 180)},
      {"arc whose ends meet is a circle",
       drawing_of("0\nARC\n10\n0\n20\n0\n40\n1\n50\n30\n51\n30\n"), -1, -1, 1, 1},
      {"ellipse along a diagonal", drawing_of("0\nELLIPSE\n10\n0\n20\n0\n11\n2\n21\n2\n40\n0.5\n"),
       -std::sqrt(5.0), -std::sqrt(5.0), std::sqrt(5.0), std::sqrt(5.0)},
      {"ellipse whose parameters are too far apart for their difference is whole",
       drawing_of("0\nELLIPSE\n10\n0\n20\n0\n11\n3\n21\n0\n40\n0.5\n41\n1.7e308\n42\n-1.7e308\n"),
       -3, -1.5, 3, 1.5},
      {"lwpolyline bulging below its chord",
       drawing_of("0\nLWPOLYLINE\n70\n0\n10\n0\n20\n0\n42\n1\n10\n2\n20\n0\n"), 0, -1, 2, 0},
      {"polyline without its spline frame points",
       drawing_of("0\nPOLYLINE\n70\n4\n10\n0\n20\n0\n"
                  "0\nVERTEX\n70\n16\n10\n50\n20\n50\n"
                  "0\nVERTEX\n70\n8\n10\n0\n20\n0\n"
                  "0\nVERTEX\n70\n8\n10\n3\n20\n1\n0\nSEQEND\n"),
       0, 0, 3, 1},
      {"quadratic spline peaks between its control points",
       drawing_of("0\nSPLINE\n71\n2\n40\n0\n40\n0\n40\n0\n40\n1\n40\n1\n40\n1\n"
                  "10\n0\n20\n0\n10\n1\n20\n2\n10\n2\n20\n0\n"),
       0, 0, 2, 1},
      {"spline of a degree beyond the limit stands as its control polygon",
       drawing_of("0\nSPLINE\n71\n40\n10\n0\n20\n0\n10\n1\n20\n2\n10\n2\n20\n0\n"), 0, 0, 2, 2},
      {"text turned upright", drawing_of("0\nTEXT\n10\n5\n20\n0\n40\n2\n50\n90\n1\nAB\n"), 3, 0, 5,
       0},
      {"mtext hanging up from its bottom", drawing_of("0\nMTEXT\n10\n1\n20\n1\n40\n2\n71\n7\n"), 1,
       1, 1, 3},
      {"solid", drawing_of("0\nSOLID\n10\n0\n20\n0\n11\n2\n21\n0\n12\n0\n22\n2\n13\n2\n23\n2\n"), 0,
       0, 2, 2},
      {"block turned and scaled",
       drawing_of("0\nINSERT\n2\nB\n10\n10\n20\n0\n41\n2\n42\n2\n50\n90\n",
                  "0\nBLOCK\n2\nB\n10\n0\n20\n0\n0\nLINE\n10\n0\n20\n0\n11\n3\n21\n1\n0\nENDBLK\n"),
       8, 0, 10, 6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Expected<AnalysedDrawing> prepared = prepare_part_drawing(c.text);
    ASSERT_TRUE(prepared.ok()) << prepared.error();
    const DrawingAnalysis& analysis = prepared->analysis;
    const TrueExtents extents = measure_true_extents(analysis.drawing.entities);
    ASSERT_TRUE(extents.found);
    constexpr double kClose = 1e-9;
    EXPECT_NEAR(extents.min_x, c.min_x, kClose);
    EXPECT_NEAR(extents.min_y, c.min_y, kClose);
    EXPECT_NEAR(extents.max_x, c.max_x, kClose);
    EXPECT_NEAR(extents.max_y, c.max_y, kClose);
    // The preparation's findings are the same measure.
    EXPECT_EQ(analysis.min_x, extents.min_x);
    EXPECT_EQ(analysis.max_y, extents.max_y);

    // Everything the preview draws lies within the extents (to its rounding).
    const DrawingPreview preview = preview_drawing(analysis);
    EXPECT_TRUE(preview.complete);
    const std::vector<geometry::Point> drawn = preview_points(preview);
    EXPECT_FALSE(drawn.empty() && preview.boxes.empty());  // a text is drawn as its box
    const double slack = 1e-3 * std::max({1.0, preview.width, preview.height});
    for (const geometry::Point& p : drawn) {
      EXPECT_GE(p.x, c.min_x - slack) << p.x << "," << p.y;
      EXPECT_LE(p.x, c.max_x + slack) << p.x << "," << p.y;
      EXPECT_GE(p.y, c.min_y - slack) << p.x << "," << p.y;
      EXPECT_LE(p.y, c.max_y + slack) << p.x << "," << p.y;
    }
  }
}

// On the repository's samples, prepared, everything the preview draws lies within the true
// extents; the independent reader's agreement with those extents is checked on the samples by
// the Part Library's tests.
TEST(EntityGeometry, SamplePreviewsStayWithinTheirExtents) {
  std::size_t measured = 0;
  for (const auto& entry : std::filesystem::directory_iterator(KERFWISE_DXF_SAMPLES)) {
    const Expected<std::string> text = read_utf8_file(entry.path());
    if (!text) continue;  // binary and other-page samples have tests of their own
    const Expected<AnalysedDrawing> prepared = prepare_part_drawing(*text);
    if (!prepared) continue;
    const TrueExtents extents = measure_true_extents(prepared->analysis.drawing.entities);
    if (!extents.found) continue;
    SCOPED_TRACE(entry.path().filename().string());
    ++measured;
    const DrawingPreview preview = preview_drawing(prepared->analysis);
    const double slack =
        1e-3 * std::max({1.0, extents.max_x - extents.min_x, extents.max_y - extents.min_y});
    std::size_t outside = 0;
    for (const geometry::Point& p : preview_points(preview)) {
      outside += p.x < extents.min_x - slack || p.x > extents.max_x + slack ||
                 p.y < extents.min_y - slack || p.y > extents.max_y + slack;
    }
    EXPECT_EQ(outside, 0u);
  }
  EXPECT_GT(measured, 20u);
}

std::string spline_of_degree(int degree, int controls) {
  std::string text = "0\nSPLINE\n71\n" + std::to_string(degree) + "\n";
  const int spans = controls - degree;
  for (int i = 0; i < controls + degree + 1; ++i) {
    text += "40\n" + std::to_string(std::clamp(i - degree, 0, spans)) + "\n";
  }
  for (int i = 0; i < controls; ++i) {
    text += "10\n" + std::to_string(i) + "\n20\n" + std::to_string(i % 3) + "\n";
  }
  return text;
}

// A spline of degree 6,000 stands as its control polygon everywhere, as the extents always had
// it; splines within the limits are sampled until the drawing's work is spent, then stand as
// their control polygons too, so a drawing of many costs no more than the budget.
TEST(EntityGeometry, SplineGuardsBoundTheWorkOfEveryConsumer) {
  const Expected<AnalysedDrawing> huge =
      analyze_owned_part_drawing(drawing_of(spline_of_degree(6000, 6001)));
  ASSERT_TRUE(huge.ok()) << huge.error();
  const DrawingPreview preview = preview_drawing(huge->analysis);
  EXPECT_EQ(std::count(preview.path.begin(), preview.path.end(), 'L'), 6000);
  const TrueExtents extents = measure_true_extents(huge->analysis.drawing.entities);
  EXPECT_EQ(extents.max_x, 6000);
  EXPECT_EQ(extents.max_y, 2);

  std::string many;
  for (int i = 0; i < 300; ++i) many += spline_of_degree(geometry::kMaxSplineDegree, 32);
  const Expected<AnalysedDrawing> drawing = analyze_owned_part_drawing(drawing_of(many));
  ASSERT_TRUE(drawing.ok()) << drawing.error();
  geometry::SplineBudget budget;
  std::vector<std::size_t> sampled;
  geometry::decode_entities(
      drawing->analysis.drawing.entities, [&](const geometry::DecodedEntity& decoded) {
        const auto& spline = std::get<geometry::SplineCurve>(decoded.shape);
        EXPECT_TRUE(spline.evaluable);
        sampled.push_back(geometry::sample_for_drawing(spline, budget).size());
        return true;
      });
  // 257 points of degree 31 each: the budget holds 259 such curves.
  const std::size_t curves = geometry::kSplineWorkPerDrawing / (257 * 31 * 31);
  ASSERT_EQ(sampled.size(), 300u);
  EXPECT_EQ(std::count(sampled.begin(), sampled.end(), 257u), static_cast<long>(curves));
  EXPECT_TRUE(std::all_of(sampled.begin() + static_cast<long>(curves), sampled.end(),
                          [](std::size_t n) { return n == 32; }));
}

}  // namespace
}  // namespace kerfwise
