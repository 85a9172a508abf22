// Generated part drawings for the benchmarks: a repeating mix of the entity kinds cabinet parts
// are drawn with (LINE, CIRCLE, ARC, LWPOLYLINE with a bulge, TEXT), written the way CAD programs
// write them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kerfwise::bench {

struct DrawingStyle {
  std::string_view line_end = "\n";
  bool padded_codes = false;  // group codes right-aligned in three places
  bool handles = false;       // handle (5) and owner (330) codes, which a job drops
};

class DrawingWriter {
 public:
  explicit DrawingWriter(DrawingStyle style) : style_(style) {}

  std::string& text() { return text_; }

  void pair(int code, std::string_view value) {
    const std::string digits = std::to_string(code);
    if (style_.padded_codes && digits.size() < 3) text_.append(3 - digits.size(), ' ');
    text_ += digits;
    text_ += style_.line_end;
    text_ += value;
    text_ += style_.line_end;
  }
  void pair(int code, double value) { pair(code, std::to_string(value)); }

  // A HEADER section that names only the drawing's format version.
  void header(std::string_view version) {
    pair(0, "SECTION");
    pair(2, "HEADER");
    pair(9, "$ACADVER");
    pair(1, version);
    pair(0, "ENDSEC");
  }
  void begin_entities() {
    pair(0, "SECTION");
    pair(2, "ENTITIES");
  }
  void end_drawing() {
    pair(0, "ENDSEC");
    pair(0, "EOF");
  }

  // Entity `index` of the mix, placed at (x, y).
  void entity(std::size_t index, double x, double y) {
    switch (index % 5) {
      case 0:
        pair(0, "LINE");
        handle(index, "1A");
        if (style_.handles) pair(330, "1F");
        pair(8, "CUT");
        pair(10, x);
        pair(20, y);
        pair(30, "0.0");
        pair(11, x + 10.5);
        pair(21, y + 3.25);
        pair(31, "0.0");
        break;
      case 1:
        pair(0, "CIRCLE");
        handle(index, "2B");
        pair(8, "HOLES");
        pair(10, x);
        pair(20, y);
        pair(40, "0.375");
        break;
      case 2:
        pair(0, "ARC");
        pair(8, "CUT");
        pair(10, x);
        pair(20, y);
        pair(40, "2.5");
        pair(50, "0.0");
        pair(51, "90.0");
        break;
      case 3:
        pair(0, "LWPOLYLINE");
        pair(8, "CUT");
        pair(90, "4");
        pair(70, "1");
        for (int corner = 0; corner < 4; ++corner) {
          pair(10, x + (corner == 1 || corner == 2 ? 12.0 : 0.0));
          pair(20, y + (corner >= 2 ? 8.0 : 0.0));
          if (corner == 1) pair(42, "0.41421356");
        }
        break;
      default:
        pair(0, "TEXT");
        pair(8, "TEXT");
        pair(10, x);
        pair(20, y);
        pair(40, "0.25");
        pair(1, "Shelf " + std::to_string(index));
        break;
    }
  }

 private:
  void handle(std::size_t index, std::string_view prefix) {
    if (style_.handles) pair(5, std::string(prefix) + std::to_string(index));
  }

  DrawingStyle style_;
  std::string text_;
};

}  // namespace kerfwise::bench
