/*
 * Checks what is found in the text of a DXF drawing: its entity types, bounding box, units,
 * warnings and whether it is supported. Two functions read the same text, analyze_part_drawing,
 * which also keeps the entities, and find_in_part_drawing, which returns the findings alone, and
 * the tables hold both to the same results and error texts. drawing_of wraps the entity lines of a
 * case into a minimal file. The remaining tests cover the table of coordinate codes per entity
 * type and a drawing that owns its text.
 */
#include "core/dxf/drawing_analysis.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kerfwise {
namespace {

// An ENTITIES section around `body`, given as alternating code and value lines.
std::string drawing_of(const std::vector<std::string>& body) {
  // Four lines come before the body and four after it, which matters where an error text gives a
  // line number. The CRLF endings also make the reader cope with carriage returns.
  std::string text = "0\r\nSECTION\r\n2\r\nENTITIES\r\n";
  for (const std::string& line : body) text += line + "\r\n";
  return text + "0\r\nENDSEC\r\n0\r\nEOF\r\n";
}

// The whole warning is this start, the untranslatable types sorted and joined with commas, and the
// end below.
const std::string kTypeWarningStart =
    "Part Library v1 cannot safely translate these DXF entity types yet: ";
const std::string kTypeWarningEnd =
    ". Re-save/explode the part to basic lines, arcs, circles, polylines, ellipses, or splines.";
const std::string kBoxWarning = "Could not determine a 2D bounding box for this drawing.";

// One drawing and what both passes must find in it. A drawing without a usable box has all four
// bounds at 0, and the box warning tells it from a real box at the origin. In these cases a
// drawing is supported exactly when it has no warnings.
struct AnalysisCase {
  const char* name;
  std::vector<std::string> body;
  std::vector<std::string> types;
  double min_x, min_y, max_x, max_y;
  std::vector<std::string> warnings;
  bool supported;
  std::size_t entity_count;
};

// The two axes are measured separately. In the case with a not-a-number x beside y = 1, the x is
// skipped but the y still counts, so the box starts at (2, 1) although no point lies there.
TEST(DrawingAnalysis, MeasuresEachEntityKind) {
  // Group codes 10 and up hold x values, 20 and up the matching y values. The first case has x
  // values 1, 4, -2 and 0 and y values 2, -3, 0 and 7, hence a box from (-2, -3) to (4, 7); its
  // code 30 is a height and is left out. The ellipse's axis (3, 4) has length 5, giving 5 to each
  // side of the centre. In the last case both ends are finite, but the width of 2e308 overflows to
  // infinity, so the box is unusable.
  const std::vector<AnalysisCase> cases = {
      {"lines: smallest and largest start and end points",
       {"0",    "LINE", "10", "1",  "20", "2",  "11", "4",  "21", "-3", "0",
        "LINE", "10",   "-2", "20", "0",  "11", "0",  "21", "7",  "30", "99"},
       {"LINE"},
       -2,
       -3,
       4,
       7,
       {},
       true,
       2},
      {"circle is its square",
       {"0", "CIRCLE", "10", "10", "20", "5", "40", "2"},
       {"CIRCLE"},
       8,
       3,
       12,
       7,
       {},
       true,
       1},
      {"negative radius counts as its absolute value",
       {"0", "CIRCLE", "10", "10", "20", "5", "40", "-2"},
       {"CIRCLE"},
       8,
       3,
       12,
       7,
       {},
       true,
       1},
      {"arc of any angle is its whole circle",
       {"0", "ARC", "10", "0", "20", "0", "40", "1", "50", "0", "51", "10"},
       {"ARC"},
       -1,
       -1,
       1,
       1,
       {},
       true,
       1},
      {"circle without a radius keeps only its centre",
       {"0", "CIRCLE", "10", "3", "20", "4", "40", "abc"},
       {"CIRCLE"},
       3,
       4,
       3,
       4,
       {},
       true,
       1},
      {"ellipse is the circle of its major axis, whatever its ratio",
       {"0", "ELLIPSE", "10", "0", "20", "0", "11", "3", "21", "4", "40", "0.1"},
       {"ELLIPSE"},
       -5,
       -5,
       5,
       5,
       {},
       true,
       1},
      {"polyline bulge adds no height",
       {"0", "LWPOLYLINE", "90", "2", "10", "0", "20", "0", "42", "1", "10", "10", "20", "0"},
       {"LWPOLYLINE"},
       0,
       0,
       10,
       0,
       {},
       true,
       1},
      {"POLYLINE record's own point counts",
       {"0",   "POLYLINE", "66", "1", "10",     "0",  "20",  "0",  "0",  "VERTEX", "10",
        "100", "20",       "50", "0", "VERTEX", "10", "110", "20", "60", "0",      "SEQEND"},
       {"POLYLINE", "SEQEND", "VERTEX"},
       0,
       0,
       110,
       60,
       {},
       true,
       4},
      {"spline by control and fit points only",
       {"0", "SPLINE", "10", "0", "20", "0", "10", "5", "20", "9", "11", "-1", "21", "1", "12",
        "100", "22", "100"},
       {"SPLINE"},
       -1,
       0,
       5,
       9,
       {},
       true,
       1},
      {"text by insertion and alignment points",
       {"0", "TEXT", "10", "1", "20", "1", "40", "50", "11", "2", "21", "3", "1", "Hello"},
       {"TEXT"},
       1,
       1,
       2,
       3,
       {},
       true,
       1},
      {"lower and mixed case names are measured as upper case",
       {"0", "line", "10", "1", "20", "1", "11", "2", "21", "2", "0", " Circle\xC2\xA0", "10", "0",
        "20", "0", "40", "1"},
       {"CIRCLE", "LINE"},
       -1,
       -1,
       2,
       2,
       {},
       true,
       2},
      {"only SEQEND", {"0", "SEQEND"}, {"SEQEND"}, 0, 0, 0, 0, {kBoxWarning}, false, 1},
      {"blank type line counts but is in no list",
       {"0", "LINE", "10", "1", "20", "1", "0", "  ", "10", "-50", "20", "-50"},
       {"LINE"},
       1,
       1,
       1,
       1,
       {},
       true,
       2},
      {"insert: untranslatable and its point not measured",
       {"0", "LINE", "10", "0", "20", "0", "11", "1", "21", "1", "0", "INSERT", "10", "100", "20",
        "100"},
       {"INSERT", "LINE"},
       0,
       0,
       1,
       1,
       {kTypeWarningStart + "INSERT" + kTypeWarningEnd},
       false,
       2},
      {"two untranslatable types, sorted, and no usable coordinate",
       {"0", "HATCH", "10", "1", "0", "DIMENSION", "10", "2", "0", "hatch"},
       {"DIMENSION", "HATCH"},
       0,
       0,
       0,
       0,
       {kTypeWarningStart + "DIMENSION, HATCH" + kTypeWarningEnd, kBoxWarning},
       false,
       3},
      {"digits sort before letters",
       {"0", "ARC", "10", "0", "20", "0", "40", "1", "0", "3DFACE", "13", "2", "23", "2"},
       {"3DFACE", "ARC"},
       -1,
       -1,
       2,
       2,
       {},
       true,
       2},
      {"types sort by UTF-8 bytes; only ASCII letters change case",
       {"0", "\xC3\xa9tag\xC3\xa8re", "0", "zed", "0", "POINT", "10", "1", "20", "1"},
       {"POINT", "ZED", "\xC3\xa9TAG\xC3\xa8RE"},
       1,
       1,
       1,
       1,
       {kTypeWarningStart + "ZED, \xC3\xa9TAG\xC3\xa8RE" + kTypeWarningEnd},
       false,
       3},
      {"unparsable coordinates are skipped; padded ones are trimmed",
       {"0", "POINT", "10", "1,5", "20", "  2.5", "10", " 4 ", "20", "x"},
       {"POINT"},
       4,
       2.5,
       4,
       2.5,
       {},
       true,
       1},
      {"only unparsable coordinates",
       {"0", "POINT", "10", "1,5", "20", "1e"},
       {"POINT"},
       0,
       0,
       0,
       0,
       {kBoxWarning},
       false,
       1},
      {"an infinite coordinate leaves no usable box",
       {"0", "LINE", "10", "0", "20", "0", "11", "inf", "21", "1"},
       {"LINE"},
       0,
       0,
       0,
       0,
       {kBoxWarning},
       false,
       1},
      {"not-a-number coordinates alone leave no usable box",
       {"0", "POINT", "10", "nan", "20", "NaN"},
       {"POINT"},
       0,
       0,
       0,
       0,
       {kBoxWarning},
       false,
       1},
      {"not-a-number beside real coordinates is ignored",
       {"0", "POINT", "10", "nan", "20", "1", "0", "POINT", "10", "2", "20", "3"},
       {"POINT"},
       2,
       1,
       2,
       3,
       {},
       true,
       2},
      {"a box too wide for a double leaves no usable box",
       {"0", "LINE", "10", "-1e308", "20", "0", "11", "1e308", "21", "0"},
       {"LINE"},
       0,
       0,
       0,
       0,
       {kBoxWarning},
       false,
       1},
  };
  for (const AnalysisCase& c : cases) {
    // Held in a variable for the whole pass through the loop, because the parsed drawing refers to
    // this text and does not copy it.
    const std::string text = drawing_of(c.body);
    const Expected<DrawingAnalysis> analysis = analyze_part_drawing(text);
    ASSERT_TRUE(analysis.ok()) << c.name << ": " << analysis.error();
    // There is one entry per entity, including those with a blank or untranslatable type, so the
    // size equals the entity count. A repeated type appears once in the list of types but is
    // counted each time here.
    EXPECT_EQ(analysis->entity_codes.size(), c.entity_count) << c.name;
    // The store's pass, which keeps no entity list, must find exactly the same.
    const Expected<DrawingFindings> found = find_in_part_drawing(text);
    ASSERT_TRUE(found.ok()) << c.name << ": " << found.error();
    // The full analysis is viewed as its DrawingFindings part, so one set of checks serves both
    // results.
    for (const DrawingFindings* findings :
         {static_cast<const DrawingFindings*>(&*analysis), &*found}) {
      EXPECT_EQ(findings->entity_types, c.types) << c.name;
      // Exact comparison works because the expected bounds are numbers that a double holds
      // exactly.
      EXPECT_EQ(findings->min_x, c.min_x) << c.name;
      EXPECT_EQ(findings->min_y, c.min_y) << c.name;
      EXPECT_EQ(findings->max_x, c.max_x) << c.name;
      EXPECT_EQ(findings->max_y, c.max_y) << c.name;
      EXPECT_EQ(findings->warnings, c.warnings) << c.name;
      EXPECT_EQ(findings->supported, c.supported) << c.name;
      EXPECT_EQ(findings->entity_count, c.entity_count) << c.name;
    }
  }
}

// Both passes must give the same error text, down to the line number, so that it does not matter
// which of them met the bad file.
TEST(DrawingAnalysis, BothPassesFailAlikeAndReadTheUnits) {
  const struct {
    std::string text;
    std::string message;  // empty: reads, in inches
  } cases[] = {
      {"0\nSECTION\n2\nHEADER\n9\n$INSUNITS\n70\n1\n0\nENDSEC\n" +
           drawing_of({"0", "POINT", "10", "1"}),
       ""},
      {"0\nSECTION\n2\nENTITIES\n0\nENDSEC\n", "No ENTITIES section was found in this DXF."},
      {drawing_of({"8", "CUT", "10", "1"}), "This DXF contains no drawable entities."},
      // A bad code after the section fails the read even though every entity was seen.
      {drawing_of({"0", "POINT", "10", "1"}) + "X\n1\n", "Invalid DXF group code near line 13: X"},
      {"  AutoCAD Binary DXF\r\n", std::string(kBinaryDxfMessage)},
  };
  for (const auto& c : cases) {
    const Expected<DrawingAnalysis> analysis = analyze_part_drawing(c.text);
    const Expected<DrawingFindings> found = find_in_part_drawing(c.text);
    if (c.message.empty()) {
      ASSERT_TRUE(analysis.ok() && found.ok()) << c.text;
      EXPECT_EQ(analysis->units, "in");
      EXPECT_EQ(found->units, "in");
      // The rest of the loop expects both passes to fail.
      continue;
    }
    ASSERT_FALSE(analysis.ok()) << c.text;
    ASSERT_FALSE(found.ok()) << c.text;
    EXPECT_EQ(analysis.error(), c.message);
    EXPECT_EQ(found.error(), c.message);
  }
}

// Here the section is never closed and has no entities, and the error is the same as for an empty
// section.
TEST(DrawingAnalysis, PassesReaderFailuresOnUnchanged) {
  const Expected<DrawingAnalysis> analysis = analyze_part_drawing("0\nSECTION\n2\nENTITIES\n");
  ASSERT_FALSE(analysis.ok());
  EXPECT_EQ(analysis.error(), "No ENTITIES section was found in this DXF.");
}

// `known` and an empty list of codes say different things. SEQEND is known and has no coordinates,
// so it brings no warning about its type, whereas INSERT is unknown and makes a drawing
// unsupported.
TEST(DrawingAnalysis, CoordinateTableNamesWhatTheBuilderMoves) {
  const CoordinateCodes& line = coordinate_codes("LINE");
  EXPECT_TRUE(line.known);
  EXPECT_TRUE(line.is_x(13));
  EXPECT_TRUE(line.is_y(23));
  EXPECT_FALSE(line.is_x(30));
  // Moving a part by (10, 10) must change the centre only: added to the axis (3, 4) as well, it
  // would give (13, 14) and so a larger ellipse.
  const CoordinateCodes& ellipse = coordinate_codes("ELLIPSE");
  EXPECT_TRUE(ellipse.is_x(10));
  EXPECT_FALSE(ellipse.is_x(11));  // the axis vector is relative and never moved
  // Codes 10 and 11 are control and fit points. Code 12 is a tangent, a direction that does not
  // move with the part, which is also why the spline case above ignores its 100.
  const CoordinateCodes& spline = coordinate_codes("SPLINE");
  EXPECT_TRUE(spline.is_x(11));
  EXPECT_FALSE(spline.is_x(12));
  EXPECT_TRUE(coordinate_codes("SEQEND").known);
  EXPECT_TRUE(coordinate_codes("SEQEND").x.empty());
  EXPECT_FALSE(coordinate_codes("line").known);  // the table compares normalised names
  EXPECT_FALSE(coordinate_codes("INSERT").known);
  // The trailing bytes are an em space, so Unicode white space is trimmed as well as ASCII. The
  // byte order mark in the next line is not white space and stays part of the name.
  EXPECT_EQ(normalize_entity_type(" \tlwPolyline\xE2\x80\x83"), "LWPOLYLINE");
  EXPECT_EQ(normalize_entity_type("\xEF\xBB\xBFline"), "\xEF\xBB\xBFLINE");

  const Expected<DrawingAnalysis> analysis = analyze_part_drawing(
      drawing_of({"0", "Line", "10", "1", "20", "1", "0", "", "0", "INSERT", "0", "seqend"}));
  // The text was a temporary and is gone by now. The checks below read only entity_codes, which
  // point at entries of the code table and not into the text.
  ASSERT_TRUE(analysis.ok()) << analysis.error();
  ASSERT_EQ(analysis->entity_codes.size(), 4u);
  // This compares addresses, so coordinate_codes must return the same object each time it is asked
  // for a type. The file says "Line", so the lookup was made with the normalised name.
  EXPECT_EQ(analysis->entity_codes[0], &coordinate_codes("LINE"));
  // The blank type and INSERT get an entry marked as not known, not a null pointer, so each
  // element can be dereferenced without a check.
  EXPECT_FALSE(analysis->entity_codes[1]->known);
  EXPECT_FALSE(analysis->entity_codes[2]->known);
  EXPECT_EQ(analysis->entity_codes[3], &coordinate_codes("SEQEND"));
}

// The result carries the text together with the views into it, so the characters must keep their
// address when the object moves.
TEST(DrawingAnalysis, OwnedDrawingKeepsItsViewsValidWhenMoved) {
  Expected<AnalysedDrawing> owned =
      analyze_owned_part_drawing(drawing_of({"0", "POINT", "10", "1", "20", "2"}));
  ASSERT_TRUE(owned.ok()) << owned.error();
  std::vector<AnalysedDrawing> kept;
  // The first move, out of the Expected and into the vector.
  kept.push_back(std::move(owned).value());
  kept.reserve(16);  // forces the element to move again
  // The entity's pairs begin with its own type: 0 POINT, then 10 with 1, then 20 with 2, so index
  // 2 is the y value. It is read through a view after the moves.
  EXPECT_EQ(kept[0].analysis.drawing.entities[0].pairs[2].value, "2");
}

}  // namespace
}  // namespace kerfwise
