#include "core/part_library/turned_copy.h"

#include <algorithm>
#include <cmath>

#include "core/dxf/coordinate_text.h"
#include "core/dxf/entity_geometry.h"

namespace kerfwise {
namespace {

bool listed(std::span<const std::int32_t> codes, std::int32_t code) {
  return std::find(codes.begin(), codes.end(), code) != codes.end();
}

// The angle codes a turn adds to: an arc's ends, a text's rotation.
bool is_angle(geometry::EntityKind kind, std::int32_t code) {
  using geometry::EntityKind;
  if (kind == EntityKind::arc) return code == 50 || code == 51;
  return (kind == EntityKind::text || kind == EntityKind::mtext) && code == 50;
}

}  // namespace

TurnedCopyTemplate::TurnedCopyTemplate(const DrawingAnalysis& analysis,
                                       const CopyReferences& references, bool precise)
    : precise_(precise) {
  for (const DxfEntity& source : analysis.drawing.entities) {
    Entity& entity = entities_.emplace_back();
    entity.down = geometry::extrusion_of(source).down();
    const std::string type = normalize_entity_type(source.raw_type());
    const geometry::EntityType& row = geometry::entity_type(type);
    const auto is_point = [&](std::int32_t code) {
      return listed(row.points, code) || listed(row.moved.x, code);
    };
    bool has_angle = false;
    std::size_t angle_after = std::string::npos;  // where a text without a rotation gets one
    for (std::size_t i = 0; i < source.pairs.size(); ++i) {
      const GroupPair& pair = source.pairs[i];
      // Handles and object references: copies must not share them.
      if (pair.code == 5 || pair.code == 105 || (pair.code >= 330 && pair.code <= 369)) continue;
      const PairFate fate = copy_pair_fate(references, type, pair);
      if (fate == PairFate::drop) continue;
      Value value;
      value.code = pair.code;
      const std::optional<double> number = parse_coordinate_value(pair.value);
      const bool finite = number && std::isfinite(*number);
      const bool x_code = is_point(pair.code) || listed(row.directions, pair.code);
      const bool y_code = is_point(pair.code - 10) || listed(row.directions, pair.code - 10);
      if (fate == PairFate::rename) {
        value.text = renamed_layer(pair.value);
      } else if (x_code && finite) {
        value.role = is_point(pair.code) ? Role::point : Role::direction;
        value.scaled = value.role == Role::point || geometry::scales_with_units(row, pair.code);
        value.x = *number;
        const bool y_next = i + 1 < source.pairs.size() &&
                            source.pairs[i + 1].code == pair.code + 10 &&
                            parse_coordinate_value(source.pairs[i + 1].value).has_value() &&
                            std::isfinite(*parse_coordinate_value(source.pairs[i + 1].value));
        if (y_next) {
          value.y = *parse_coordinate_value(source.pairs[i + 1].value);
          value.has_y = true;
          ++i;
        }
      } else if (y_code && finite) {
        // A Y without its X before it: the X is taken as 0.
        value.role = listed(row.directions, pair.code - 10) ? Role::direction : Role::point;
        value.code = pair.code - 10;
        value.scaled = value.role == Role::point || geometry::scales_with_units(row, pair.code);
        value.y = *number;
        value.has_y = true;
      } else if (is_angle(row.kind, pair.code) && finite) {
        value.role = Role::angle;
        value.x = *number;
        has_angle = true;
      } else if (geometry::scales_with_units(row, pair.code) && finite) {
        value.role = Role::length;
        value.x = *number;
        value.text = std::string(pair.value);
      } else {
        value.text = std::string(pair.value);
      }
      entity.values.push_back(std::move(value));
      if (pair.code == 40) angle_after = entity.values.size();
    }
    const bool text =
        row.kind == geometry::EntityKind::text || row.kind == geometry::EntityKind::mtext;
    if (text && !has_angle) {
      Value angle;
      angle.code = 50;
      angle.role = Role::angle;
      const std::size_t at = std::min(angle_after, entity.values.size());
      entity.values.insert(entity.values.begin() + static_cast<std::ptrdiff_t>(at), angle);
    }
  }
}

void TurnedCopyTemplate::append_copy(std::string& out, double degrees, double scale, double dx,
                                     double dy) const {
  const auto number = [&](std::int32_t code, double value) {
    out += std::to_string(code);
    out += '\n';
    if (precise_) {
      append_precise_coordinate_text(out, value);
    } else {
      append_coordinate_text(out, value);
    }
    out += '\n';
  };
  for (const Entity& entity : entities_) {
    // In the mirrored object coordinates of an entity extruded along -Z the turn goes the
    // other way and X moves the other way.
    const double turn = entity.down ? -degrees : degrees;
    const double r = turn * kPi / 180;
    const double c = std::cos(r);
    const double s = std::sin(r);
    const double tx = entity.down ? -dx : dx;
    for (const Value& value : entity.values) {
      switch (value.role) {
        case Role::literal:
          out += std::to_string(value.code);
          out += '\n';
          out += value.text;
          out += '\n';
          break;
        case Role::point:
        case Role::direction: {
          const double x = value.x * (value.scaled ? scale : 1);
          const double y = value.y * (value.scaled ? scale : 1);
          double nx = c * x - s * y;
          double ny = s * x + c * y;
          if (value.role == Role::point) {
            nx += tx;
            ny += dy;
          }
          number(value.code, nx);
          number(value.code + 10, ny);
          break;
        }
        case Role::angle: {
          double angle = std::fmod(value.x + turn, 360.0);
          if (angle < 0) angle += 360;
          number(value.code, angle);
          break;
        }
        case Role::length:
          if (scale == 1) {
            out += std::to_string(value.code);
            out += '\n';
            out += value.text;
            out += '\n';
          } else {
            number(value.code, value.x * scale);
          }
          break;
      }
    }
  }
}

}  // namespace kerfwise
