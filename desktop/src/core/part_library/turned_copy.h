// A stored drawing prepared for copies turned about its origin: each copy's points turn and
// move, its directions turn, its arc angles and text rotations grow by the turn; lengths scale
// only with a change of unit. Pure: no file access.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/dxf/drawing_analysis.h"
#include "core/part_library/job_layout.h"

namespace kerfwise {

class TurnedCopyTemplate {
 public:
  TurnedCopyTemplate(const DrawingAnalysis& analysis, const CopyReferences& references,
                     bool precise);

  // Appends the drawing's entities, each point p written as R(degrees) (scale p) + (dx, dy).
  void append_copy(std::string& out, double degrees, double scale, double dx, double dy) const;

 private:
  enum class Role : std::uint8_t { literal, point, direction, angle, length };
  struct Value {
    std::int32_t code = 0;
    Role role = Role::literal;
    double x = 0;
    double y = 0;         // a point's or direction's Y, written as code + 10 right after
    bool has_y = false;   // the Y pair was stored
    bool scaled = false;  // a direction that is also a length (an ellipse's major axis)
    std::string text;     // a literal's value as stored
  };
  struct Entity {
    bool down = false;  // extruded along -Z: coordinates are mirrored in X
    std::vector<Value> values;
  };
  std::vector<Entity> entities_;
  bool precise_ = false;
};

}  // namespace kerfwise
