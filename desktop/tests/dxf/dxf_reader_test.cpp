/*
 * Runs DXF texts through the reader and checks either the exact error message or the group pairs
 * and entities it returns. Failures come from a table that also fixes which check wins when
 * several would fail. Successful reads are flattened by two helpers into plain pairs and type
 * names for comparison. The drawing refers to the text it was read from, so each test keeps that
 * text alive while it looks at the result.
 */
#include "core/dxf/dxf_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace kerfwise {
namespace {

using Pairs = std::vector<std::pair<int, std::string>>;

// Copies each value into a string, so that the result can be compared with literal pairs and no
// longer depends on the text.
Pairs section_pairs_of(const DxfDrawing& drawing) {
  Pairs pairs;
  for (const GroupPair& pair : drawing.section_pairs) {
    pairs.emplace_back(pair.code, std::string(pair.value));
  }
  return pairs;
}

std::vector<std::string> entity_types_of(const DxfDrawing& drawing) {
  std::vector<std::string> types;
  for (const DxfEntity& entity : drawing.entities) types.emplace_back(entity.raw_type());
  return types;
}

const std::string kNoSection = "No ENTITIES section was found in this DXF.";
// A section with no pairs at all gives the message above; this one is for a section that has pairs
// but none with code 0.
const std::string kNoEntities = "This DXF contains no drawable entities.";
const std::string kBinary =
    "Binary DXF is not supported in Part Library v1. Re-save this part as an ASCII DXF.";

struct FailureCase {
  const char* name;
  std::string text;
  std::string message;
};

TEST(DxfReader, FailsWithTheFirstFailingStepsExactMessage) {
  // The cases fix the order of the checks: binary text first, then every group code up to the end
  // of the text, even after EOF, then the section, then its entities. The byte-order mark literals
  // are split before the 0 because a hex escape takes in every hex digit that follows it.
  const std::vector<FailureCase> cases = {
      {"binary sentinel", "AutoCAD Binary DXF\r\n\x1a", kBinary},
      {"binary after blanks and blank lines", "  \n\r\n\tAutoCAD Binary DXF", kBinary},
      {"binary beats a bad code", "\nAutoCAD Binary DXF\nx\ny", kBinary},
      {"letter code", "0\nSECTION\n2\nENTITIES\nABC\nx\n0\nENDSEC\n",
       "Invalid DXF group code near line 5: ABC"},
      {"code text is trimmed in the message", "0\nSECTION\n  1.5 \nx\n",
       "Invalid DXF group code near line 3: 1.5"},
      {"lone sign", "-\nx\n", "Invalid DXF group code near line 1: -"},
      {"two signs", "+-1\nx\n", "Invalid DXF group code near line 1: +-1"},
      {"above int32", "2147483648\nx\n", "Invalid DXF group code near line 1: 2147483648"},
      {"below int32", "-2147483649\nx\n", "Invalid DXF group code near line 1: -2147483649"},
      {"byte-order mark is not white space",
       "\xEF\xBB\xBF"
       "0\nSECTION\n",
       "Invalid DXF group code near line 1: \xEF\xBB\xBF"
       "0"},
      {"bad code after EOF fails the whole read",
       "0\nSECTION\n2\nENTITIES\n0\nLINE\n0\nENDSEC\n0\nEOF\njunk\nmore\n",
       "Invalid DXF group code near line 11: junk"},
      {"CR LF line numbers", "0\r\nSECTION\r\n2\r\nENTITIES\r\nx\r\ny\r\n",
       "Invalid DXF group code near line 5: x"},
      {"lone CR line numbers", "0\rSECTION\r2\rENTITIES\rx\ry\r",
       "Invalid DXF group code near line 5: x"},
      {"CR CR LF is two line ends", "0\r\r\nSECTION\n",
       "Invalid DXF group code near line 3: SECTION"},
      {"blank code lines are skipped one at a time", "\n\n0\nSECTION\n\n2\nENTITIES\nbad\nx\n",
       "Invalid DXF group code near line 8: bad"},
      {"no sections at all", "0\nLINE\n10\n1\n", kNoSection},
      {"empty text", "", kNoSection},
      {"header and ENDSEC only", "0\nSECTION\n2\nENTITIES\n0\nENDSEC\n0\nEOF\n", kNoSection},
      {"only other sections", "0\nSECTION\n2\nHEADER\n9\n$X\n0\nENDSEC\n0\nEOF\n", kNoSection},
      {"marker with a leading blank", "0\n SECTION\n2\nENTITIES\n0\nLINE\n0\nENDSEC\n", kNoSection},
      {"no code-0 pair in the section", "0\nSECTION\n2\nENTITIES\n8\nCUT\n10\n1\n0\nENDSEC\n",
       kNoEntities},
  };
  for (const FailureCase& c : cases) {
    const Expected<DxfDrawing> read = read_dxf(c.text);
    ASSERT_FALSE(read.ok()) << c.name;
    EXPECT_EQ(read.error(), c.message) << c.name;
  }
}

const std::string kLineSection =
    "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\nCUT\n10\n1\n20\n2\n0\nENDSEC\n0\nEOF\n";

TEST(DxfReader, EveryLineEndConventionGivesTheSamePairs) {
  std::string crlf, cr, mixed;
  bool toggle = false;
  // CR LF must count as one line end; as two, the value after each code would be an empty line.
  // The source text has no blank lines, so in the mixed version a lone CR never touches the next
  // line end.
  for (char c : kLineSection) {
    if (c == '\n') {
      crlf += "\r\n";
      cr += '\r';
      mixed += toggle ? "\r\n" : "\r";
      toggle = !toggle;
    } else {
      crlf += c;
      cr += c;
      mixed += c;
    }
  }
  // The section's opening pairs and its ENDSEC are not part of the result.
  const Pairs expected = {{0, "LINE"}, {8, "CUT"}, {10, "1"}, {20, "2"}};
  for (const std::string& text : {kLineSection, crlf, cr, mixed}) {
    const Expected<DxfDrawing> read = read_dxf(text);
    ASSERT_TRUE(read.ok()) << read.error();
    EXPECT_EQ(section_pairs_of(*read), expected);
    ASSERT_EQ(read->entities.size(), 1u);
    // The count includes the code 0 pair that starts the entity.
    EXPECT_EQ(read->entities[0].pairs.size(), 4u);
  }
}

struct PairsCase {
  const char* name;
  std::string text;
  Pairs pairs;
};

TEST(DxfReader, PairsCodesValuesAndSections) {
  // A blank line is skipped where a code is due but is an empty value where a value is due.
  // Trailing white space includes Unicode kinds such as U+3000 and U+2028, while leading white
  // space of a value stays, even U+00A0. ENDSEC or the next section ends the section, so without
  // either EOF is kept as an ordinary pair. "not a code" has no line end, hence no value line, and
  // is dropped before its code is checked.
  const std::vector<PairsCase> cases = {
      {"padded and signed codes, leading zeros",
       "  0\nSECTION\n  2\nENTITIES\n  0\nLINE\n 10\n1\n+20\n2\n0011\n3\n-0\nENDSEC\n",
       {{0, "LINE"}, {10, "1"}, {20, "2"}, {11, "3"}}},
      {"value keeps leading blanks, loses trailing white space",
       "0\nSECTION\n2\nENTITIES\n0\n  LINE \t\n1\n\xC2\xA0text\xE3\x80\x80\n0\nENDSEC\n",
       {{0, "  LINE"}, {1, "\xC2\xA0text"}}},
      {"next line, vertical tab and form feed are white space, not line ends",
       "0\nSECTION\n2\nENTITIES\n0\nLINE\n\x0b"
       "8\xC2\x85\nA\x0c\xE2\x80\xA8\n0\nENDSEC\n",
       {{0, "LINE"}, {8, "A"}}},
      {"blank value line is an empty value",
       "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n\n0\nENDSEC\n",
       {{0, "LINE"}, {8, ""}}},
      {"stray blank line before a code",
       "0\nSECTION\n2\nENTITIES\n0\nLINE\n\n8\nCUT\n0\nENDSEC\n",
       {{0, "LINE"}, {8, "CUT"}}},
      {"markers in any case",
       "0\nsection\n2\nEntities\n0\nline\n0\nEndSec\n0\nEOF\n",
       {{0, "line"}}},
      {"only the first of two ENTITIES sections",
       "0\nSECTION\n2\nENTITIES\n0\nLINE\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\nARC\n0\nENDSEC\n",
       {{0, "LINE"}}},
      {"pairs before the first code 0 are kept as section pairs",
       "0\nSECTION\n2\nENTITIES\n8\nX\n0\nLINE\n0\nENDSEC\n",
       {{8, "X"}, {0, "LINE"}}},
      {"unclosed section runs to the end and keeps EOF",
       "0\nSECTION\n2\nENTITIES\n0\nLINE\n0\nEOF\n",
       {{0, "LINE"}, {0, "EOF"}}},
      {"unclosed section stops at the next section's name",
       "0\nSECTION\n2\nENTITIES\n0\nLINE\n0\nSECTION\n2\nOBJECTS\n0\nDICT\n0\nENDSEC\n",
       {{0, "LINE"}}},
      {"final code line without a value is ignored",
       "0\nSECTION\n2\nENTITIES\n0\nLINE\n0\nENDSEC\n0\nEOF\nnot a code",
       {{0, "LINE"}}},
      {"binary words later in the text are nothing special",
       "0\nSECTION\n2\nENTITIES\n0\nAutoCAD Binary DXF\n0\nENDSEC\n",
       {{0, "AutoCAD Binary DXF"}}},
  };
  for (const PairsCase& c : cases) {
    const Expected<DxfDrawing> read = read_dxf(c.text);
    ASSERT_TRUE(read.ok()) << c.name << ": " << read.error();
    EXPECT_EQ(section_pairs_of(*read), c.pairs) << c.name;
  }
}

TEST(DxfReader, GroupsPairsIntoEntitiesDroppingLeadingPairs) {
  const std::string text =
      "0\nSECTION\n2\nENTITIES\n8\nstray\n0\nPOLYLINE\n66\n1\n0\nVERTEX\n10\n1\n20\n2\n"
      "0\nSEQEND\n0\nENDSEC\n0\nEOF\n";
  // Not const, because the drawing is moved out further down.
  Expected<DxfDrawing> read = read_dxf(text);
  ASSERT_TRUE(read.ok()) << read.error();
  EXPECT_EQ(entity_types_of(*read), (std::vector<std::string>{"POLYLINE", "VERTEX", "SEQEND"}));
  // The three pairs are VERTEX itself, 10 and 20. The stray code 8 pair comes before any code 0,
  // so it belongs to no entity and VERTEX stays at index 1.
  EXPECT_EQ(read->entities[1].pairs.size(), 3u);
  EXPECT_EQ(read->entities[1].pairs[2].value, "2");
  // Values are views into the caller's text, not copies.
  EXPECT_GE(read->entities[1].pairs[2].value.data(), text.data());
  EXPECT_LT(read->entities[1].pairs[2].value.data(), text.data() + text.size());

  // Moving the drawing keeps the entity views valid.
  DxfDrawing moved = std::move(read).value();
  EXPECT_EQ(moved.entities[2].raw_type(), "SEQEND");
}

}  // namespace
}  // namespace kerfwise
