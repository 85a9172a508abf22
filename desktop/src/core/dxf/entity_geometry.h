// What each DXF entity type is and where its points are, decided once for every consumer: the
// table of which group codes are points, directions, lengths and angles per type, and the one
// decoder that turns an entity into point runs, circular and elliptical arcs, bulged paths,
// splines and texts in drawing coordinates. The extents, the preview, the preparation's rewrite,
// the analysis and the job layout all read entities through here, so they share one type
// dispatch and one set of guards.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <numbers>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/dxf/dxf_reader.h"
#include "core/dxf/entity_values.h"

namespace kerfwise {

inline constexpr double kPi = std::numbers::pi;
inline constexpr double kTwoPi = 2 * std::numbers::pi;

// The codes of one table row that the job builder moves: X codes and the Y codes beside them.
struct CoordinateCodes {
  bool known = false;
  std::span<const std::int32_t> x;
  std::span<const std::int32_t> y;

  bool is_x(std::int32_t code) const;
  bool is_y(std::int32_t code) const;
};

namespace geometry {

using entity_values::Point;
using entity_values::Vertex;

enum class EntityKind : std::uint8_t {
  line,
  solid,  // SOLID and TRACE: corners listed crosswise
  face,   // 3DFACE
  point,
  infinite_line,  // XLINE and RAY: only a base point to show
  circle,
  arc,
  ellipse,
  lwpolyline,
  polyline,
  vertex,
  seqend,
  spline,
  leader,
  text,
  mtext,
  other,  // not in the table: no geometry the Part Library can translate
};

// One row of the entity table. Each list names X codes; the Y code of each is X + 10.
struct EntityType {
  std::string_view name;
  EntityKind kind = EntityKind::other;
  // The codes a job moves by a copy's offset, as the coordinate-group measure reads them.
  CoordinateCodes moved;
  // Under a plane map (an exploded block): points move and turn, directions only turn, lengths
  // scale by the map's scale.
  std::span<const std::int32_t> points;
  std::span<const std::int32_t> directions;
  std::span<const std::int32_t> lengths;
  // Lengths (beyond Z values) that a change of unit scales in a job.
  std::span<const std::int32_t> unit_lengths;
  // Z codes that hold a direction, never scaled.
  std::span<const std::int32_t> direction_z;
};

// The row of a normalised type name; the `other` row, with nothing known, for any other name.
const EntityType& entity_type(std::string_view normalized_type);

// Whether a change of unit scales the value of `code` in an entity of this type: Z values,
// elevation and thickness, and the type's own lengths.
bool scales_with_units(const EntityType& type, std::int32_t code);

// Limits that keep the work of one drawing bounded whatever it holds. A spline beyond them is
// shown by its fit points or control polygon, which the curve stays close to (or within).
inline constexpr int kMaxSplineDegree = 31;
inline constexpr std::size_t kMaxSplineControlPoints = 100'000;
// Spline evaluation work for one drawing, in de Boor steps (a point of degree d costs d * d).
inline constexpr std::size_t kSplineWorkPerDrawing = 64'000'000;

// The work left for the splines of one drawing. Each consumer gives every drawing its own.
// The work figure of a spline at the limits cannot overflow a std::size_t.
static_assert(kMaxSplineControlPoints * 64 * (kMaxSplineDegree * kMaxSplineDegree) < std::size_t{1}
                                                                                         << 40);

class SplineBudget {
 public:
  // Takes the work of `points` evaluations at `degree`, or answers false (taking nothing) when
  // not that much is left.
  bool take(std::size_t points, int degree);

 private:
  std::size_t left_ = kSplineWorkPerDrawing;
};

// A run of points: a LINE's ends, a SOLID's or 3DFACE's outline corners, a POINT, the base of an
// XLINE or RAY, a LEADER's vertices.
struct PointRun {
  std::vector<Point> points;
  bool closed = false;
};

// A circle or a circular arc from `start` sweeping `sweep` radians counter-clockwise; `sweep`
// lies in (0, 2 pi + 1e-12], a full turn when the ends meet.
struct CircularArc {
  Point centre;
  double radius = 0;  // as drawn: never negative
  double start = 0;
  double sweep = kTwoPi;
  bool circle = false;  // a CIRCLE entity rather than an ARC
};

// An ellipse (or part of one) by its parameters: centre + major cos t + minor sin t for t from
// `start` over `span` radians, `span` in (0, 2 pi + 1e-12].
struct EllipticalArc {
  Point centre;
  Point major;
  Point minor;
  double start = 0;
  double span = kTwoPi;
};

// An LWPOLYLINE, or a POLYLINE with its VERTEX records, as vertices with bulges.
struct BulgedPath {
  std::vector<Vertex> vertices;
  bool closed = false;
};

// A spline's curve when its knots fit its control points (within the limits above), else the
// points that stand for it: its fit points when it has two or more, else its control polygon.
struct SplineCurve {
  int degree = 0;
  std::vector<Point> control;
  std::vector<double> knots;
  std::vector<double> weights;  // used only when there is one per control point
  std::vector<Point> stand_in;
  bool evaluable = false;

  // The curve's parameter range; only when evaluable.
  double first() const;
  double last() const;
  Point at(double t) const;
};

// A TEXT as stored: insertion point, signed height, rotation in degrees, its text.
struct TextLine {
  Point at;
  double height = 0;
  double rotation_degrees = 0;
  std::string_view text;
};

// An MTEXT as stored: attachment point (71, as stored), height, reference width, and its text
// (groups 3 then 1, lines split at "\P").
struct TextBlock {
  Point at;
  double height = 0;
  double reference_width = 0;
  int attachment = 1;
  std::string text;
};

using Shape = std::variant<std::monostate, PointRun, CircularArc, EllipticalArc, BulgedPath,
                           SplineCurve, TextLine, TextBlock>;

// The direction an entity is extruded along (210, 220, 230), +Z unless stated.
struct Extrusion {
  double x = 0, y = 0, z = 1;

  // Along -Z: the entity's coordinates are object coordinates mirrored in X. Any other tilt is
  // 3D.
  bool down() const { return z < 0 && std::fabs(x) < 1e-9 && std::fabs(y) < 1e-9; }
};

Extrusion extrusion_of(const DxfEntity& entity);

// One entity as decoded. A POLYLINE comes with its VERTEX records (and they are not visited on
// their own); an entity whose needed values are missing has no shape.
struct DecodedEntity {
  const DxfEntity* entity = nullptr;
  std::string_view type;  // normalised
  const EntityType* row = nullptr;
  Shape shape;
  // The shape's coordinates are as stored; the consumers take them as world coordinates, which
  // they are for +Z (preparation mirrors the others first).
  Extrusion extrusion;
};

// The shape of one entity of any kind but POLYLINE, whose shape is in the VERTEX records after
// it (a VERTEX or SEQEND alone has none).
Shape decode_shape(const DxfEntity& entity, const EntityType& row);

// A POLYLINE taken record by record: whether it closes, and the point (with its bulge) that a
// VERTEX record adds to its outline, if any.
bool polyline_closed(const DxfEntity& polyline);
std::optional<Vertex> outline_vertex(const DxfEntity& vertex);

// Visits every entity of the list in file order, decoded; stops when `visit` answers false.
void decode_entities(std::span<const DxfEntity> entities,
                     const std::function<bool(const DecodedEntity&)>& visit);

// Samples the curve for drawing: evenly over its whole parameter range, eight points per control
// point (16 to 400). Falls back on the stand-in points when not evaluable or out of budget.
std::vector<Point> sample_for_drawing(const SplineCurve& spline, SplineBudget& budget);

// Samples the curve for measuring, one point at a time: both ends and 64 steps across each
// knot span, or the stand-in points, as sample_for_drawing.
void sample_for_measuring(const SplineCurve& spline, SplineBudget& budget,
                          const std::function<void(Point)>& point);

// Whether an arc's sweep from `start` reaches angle `a` (both in radians).
double sweep_to(double start, double a);

}  // namespace geometry
}  // namespace kerfwise
