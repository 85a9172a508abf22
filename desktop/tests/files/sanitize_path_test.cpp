#include "core/files/sanitize_path.h"

#include <gtest/gtest.h>

namespace kerfwise {
namespace {

struct Case {
  const char* input;
  const char* expected;
};

TEST(SanitizePathPart, TurnsUserTextIntoOneSafeComponent) {
  const Case cases[] = {
      {"A/B", "A_B"},
      {"Job?", "Job_"},
      {"Smith / Jones", "Smith _ Jones"},
      {"Kitchen: Phase 2?", "Kitchen_ Phase 2_"},
      {"Smith/Jones", "Smith_Jones"},
      {"Smith:Jones", "Smith_Jones"},
      {"\"*/:<>?\\|", "_________"},
      {"...", "Untitled"},
      {"   ", "Untitled"},
      {"", "Untitled"},
      // Blanks uncovered by the full stops alone make no name.
      {" . . ", "Untitled"},
      {". .", "Untitled"},
      // White space is trimmed before full stops, so a stop shields the blank behind it.
      {". Smith .", " Smith "},
      {"report.txt.", "report.txt"},
      {".env", "env"},
      {"CON", "CON"},
      // Control characters and letters beyond ASCII stay.
      {"a\x01"
       "b",
       "a\x01"
       "b"},
      {"Müller Küchen", "Müller Küchen"},
      {"Ärger/Öl", "Ärger_Öl"},
      // Unicode white space: tab, line feed, no-break space, ideographic space, line
      // separator, narrow no-break space, en quad.
      {"\t\nOak\r\n", "Oak"},
      {"\u00A0Oak\u00A0", "Oak"},
      {"\u3000Oak\u2028", "Oak"},
      {"\u202F\u2000Oak\u205F", "Oak"},
      {"\u00A0\u3000", "Untitled"},
      // Not White_Space: zero width space stays.
      {"\u200BOak", "\u200BOak"},
      // Inner white space stays.
      {"Oak\u00A0Veneer", "Oak\u00A0Veneer"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(sanitize_path_part(c.input), c.expected) << "input: [" << c.input << "]";
  }
}

TEST(SanitizePathPart, KeepsBytesThatAreNotUtf8) {
  EXPECT_EQ(sanitize_path_part("\xff"
                               "a/b\xe9"),
            "\xff"
            "a_b\xe9");
}

}  // namespace
}  // namespace kerfwise
