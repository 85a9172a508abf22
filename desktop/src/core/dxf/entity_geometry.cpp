#include "core/dxf/entity_geometry.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <optional>

#include "core/dxf/drawing_analysis.h"

namespace kerfwise {

bool CoordinateCodes::is_x(std::int32_t code) const {
  return std::find(x.begin(), x.end(), code) != x.end();
}
bool CoordinateCodes::is_y(std::int32_t code) const {
  return std::find(y.begin(), y.end(), code) != y.end();
}

namespace geometry {
namespace {

using entity_values::all_numbers;
using entity_values::first_number;
using entity_values::first_point;
using entity_values::int_or;
using entity_values::number_or;
using entity_values::vertex_list;

using Codes = std::span<const std::int32_t>;

constexpr std::array<std::int32_t, 4> kX4{10, 11, 12, 13};
constexpr std::array<std::int32_t, 4> kY4{20, 21, 22, 23};
constexpr std::array<std::int32_t, 2> kX2{10, 11};
constexpr std::array<std::int32_t, 2> kY2{20, 21};
constexpr std::array<std::int32_t, 1> kX1{10};
constexpr std::array<std::int32_t, 1> kY1{20};
constexpr std::array<std::int32_t, 1> k11{11};
constexpr std::array<std::int32_t, 2> k12_13{12, 13};
constexpr std::array<std::int32_t, 1> k31{31};
constexpr std::array<std::int32_t, 2> k32_33{32, 33};
constexpr std::array<std::int32_t, 1> k40{40};
constexpr std::array<std::int32_t, 2> k40_41{40, 41};
constexpr std::array<std::int32_t, 3> k40_41_43{40, 41, 43};
constexpr std::array<std::int32_t, 4> k40_to_43{40, 41, 42, 43};
constexpr std::array<std::int32_t, 3> k42_to_44{42, 43, 44};
constexpr std::array<std::int32_t, 2> k11_21{11, 21};

constexpr CoordinateCodes kMovesFour{true, kX4, kY4};
constexpr CoordinateCodes kMovesTwo{true, kX2, kY2};
constexpr CoordinateCodes kMovesOne{true, kX1, kY1};
constexpr CoordinateCodes kMovesNone{true, {}, {}};

// name, kind, moved in a job, map points, map directions, map lengths, unit lengths, Z
// directions.
constexpr std::array<EntityType, 18> kEntityTable{{
    {"LINE", EntityKind::line, kMovesFour, kX4, {}, {}, {}, {}},
    {"TEXT", EntityKind::text, kMovesFour, kX2, {}, k40, k40, {}},
    {"SOLID", EntityKind::solid, kMovesFour, kX4, {}, {}, {}, {}},
    {"TRACE", EntityKind::solid, kMovesFour, kX4, {}, {}, {}, {}},
    {"3DFACE", EntityKind::face, kMovesFour, kX4, {}, {}, {}, {}},
    {"SPLINE", EntityKind::spline, kMovesTwo, kX2, k12_13, {}, k42_to_44, k32_33},
    {"ARC", EntityKind::arc, kMovesOne, kX1, {}, k40, k40, {}},
    {"CIRCLE", EntityKind::circle, kMovesOne, kX1, {}, k40, k40, {}},
    {"ELLIPSE", EntityKind::ellipse, kMovesOne, kX1, k11, {}, k11_21, {}},
    {"LWPOLYLINE", EntityKind::lwpolyline, kMovesOne, kX1, {}, k40_41_43, k40_41_43, {}},
    {"POLYLINE", EntityKind::polyline, kMovesOne, {}, {}, {}, k40_41, {}},
    {"VERTEX", EntityKind::vertex, kMovesOne, kX1, {}, k40_41_43, k40_41, {}},
    {"POINT", EntityKind::point, kMovesOne, kX1, {}, {}, {}, {}},
    {"MTEXT", EntityKind::mtext, kMovesOne, kX1, k11, k40_41, k40_to_43, k31},
    {"LEADER", EntityKind::leader, kMovesOne, {}, {}, {}, k40_41, {}},
    {"XLINE", EntityKind::infinite_line, kMovesOne, kX1, k11, {}, {}, k31},
    {"RAY", EntityKind::infinite_line, kMovesOne, kX1, k11, {}, {}, k31},
    {"SEQEND", EntityKind::seqend, kMovesNone, {}, {}, {}, {}, {}},
}};

constexpr EntityType kOtherType{"", EntityKind::other, {}, {}, {}, {}, {}, {}};

// Every row's moved Y codes are its X codes + 10, and no name is listed twice: the job builder
// and the measure read the two lists side by side, and the lookup takes the first match.
consteval bool table_is_sound() {
  for (std::size_t i = 0; i < kEntityTable.size(); ++i) {
    const CoordinateCodes& moved = kEntityTable[i].moved;
    if (!moved.known || moved.x.size() != moved.y.size()) return false;
    for (std::size_t k = 0; k < moved.x.size(); ++k) {
      if (moved.y[k] != moved.x[k] + 10) return false;
    }
    for (std::size_t j = 0; j < i; ++j) {
      if (kEntityTable[j].name == kEntityTable[i].name) return false;
    }
  }
  return true;
}
static_assert(table_is_sound());

bool has(Codes codes, std::int32_t code) {
  return std::find(codes.begin(), codes.end(), code) != codes.end();
}

int flags_of(const DxfEntity& entity) { return int_or(entity, 70, 0); }

// A sweep of `span` radians folded into (0, 2 pi + 1e-12]: ends that meet make a full turn, and
// parameters too far apart for their difference to be a number draw the whole curve.
double folded_sweep(double span) {
  if (!std::isfinite(span)) return kTwoPi;
  span = std::fmod(span, kTwoPi);
  if (span <= 1e-12) span += kTwoPi;
  return span;
}

std::vector<Point> points_of(const std::vector<Vertex>& vertices) {
  std::vector<Point> points;
  points.reserve(vertices.size());
  for (const Vertex& v : vertices) points.push_back(v.at);
  return points;
}

PointRun point_run(const DxfEntity& entity, Codes codes) {
  PointRun run;
  for (std::int32_t code : codes) {
    if (const std::optional<Point> p = first_point(entity, code)) run.points.push_back(*p);
  }
  return run;
}

Shape decode_circle(const DxfEntity& entity, bool circle) {
  const std::optional<Point> centre = first_point(entity, 10);
  const std::optional<double> radius = first_number(entity, 40);
  if (!centre || !radius) return {};
  CircularArc arc{*centre, std::fabs(*radius), 0, kTwoPi, circle};
  if (!circle) {
    arc.start = number_or(entity, 50, 0) * kPi / 180;
    arc.sweep = folded_sweep(number_or(entity, 51, 360) * kPi / 180 - arc.start);
  }
  assert(arc.radius >= 0 && arc.sweep > 0 && arc.sweep <= kTwoPi + 1e-12);
  return arc;
}

Shape decode_ellipse(const DxfEntity& entity) {
  const std::optional<Point> centre = first_point(entity, 10);
  const std::optional<Point> major = first_point(entity, 11);
  if (!centre || !major) return {};
  const double ratio = number_or(entity, 40, 1);
  const double start = number_or(entity, 41, 0);
  const EllipticalArc ellipse{*centre,
                              *major,
                              {-major->y * ratio, major->x * ratio},
                              start,
                              folded_sweep(number_or(entity, 42, kTwoPi) - start)};
  assert(ellipse.span > 0 && ellipse.span <= kTwoPi + 1e-12);
  return ellipse;
}

Shape decode_spline(const DxfEntity& entity) {
  SplineCurve spline;
  spline.degree = int_or(entity, 71, 3);
  spline.control = points_of(vertex_list(entity, 10));
  spline.knots = all_numbers(entity, 40);
  spline.weights = all_numbers(entity, 41);
  const std::size_t n = spline.control.size();
  const auto degree = static_cast<std::size_t>(std::max(spline.degree, 0));
  spline.evaluable = spline.degree >= 1 && spline.degree <= kMaxSplineDegree && n > degree &&
                     n <= kMaxSplineControlPoints && spline.knots.size() == n + degree + 1 &&
                     std::is_sorted(spline.knots.begin(), spline.knots.end()) &&
                     spline.knots[n] > spline.knots[degree];
  if (spline.weights.size() != n) spline.weights.clear();
  std::vector<Point> fit = points_of(vertex_list(entity, 11));
  spline.stand_in = fit.size() >= 2 ? std::move(fit) : spline.control;
  return spline;
}

Shape decode_text(const DxfEntity& entity) {
  const std::optional<Point> at = first_point(entity, 10);
  if (!at) return {};
  std::string_view text;
  for (const GroupPair& pair : entity.pairs) {
    if (pair.code == 1) {
      text = pair.value;
      break;
    }
  }
  return TextLine{*at, number_or(entity, 40, 0), number_or(entity, 50, 0), text};
}

Shape decode_mtext(const DxfEntity& entity) {
  const std::optional<Point> at = first_point(entity, 10);
  if (!at) return {};
  TextBlock block{
      *at, number_or(entity, 40, 0), number_or(entity, 41, 0), int_or(entity, 71, 1), {}};
  for (const GroupPair& pair : entity.pairs) {
    if (pair.code == 3 || pair.code == 1) block.text.append(pair.value);
  }
  return block;
}

// The VERTEX records after the POLYLINE at `index`, up to its SEQEND, as one path. Answers the
// index of the last entity taken.
std::size_t decode_polyline(std::span<const DxfEntity> entities, std::size_t index,
                            BulgedPath& path) {
  path.closed = polyline_closed(entities[index]);
  std::size_t i = index + 1;
  for (; i < entities.size(); ++i) {
    if (entity_type(normalize_entity_type(entities[i].raw_type())).kind != EntityKind::vertex) {
      break;
    }
    if (const std::optional<Vertex> vertex = outline_vertex(entities[i])) {
      path.vertices.push_back(*vertex);
    }
  }
  if (i < entities.size() &&
      entity_type(normalize_entity_type(entities[i].raw_type())).kind == EntityKind::seqend) {
    return i;
  }
  return i - 1;
}

// A point of the (rational) B-spline at `t` by de Boor's algorithm.
Point de_boor(const SplineCurve& s, double t) {
  assert(s.evaluable);
  const auto degree = static_cast<std::size_t>(s.degree);
  const std::size_t n = s.control.size();
  // The last span whose first knot is at or before t, among degree .. n - 1.
  const auto beyond = std::upper_bound(s.knots.begin() + static_cast<std::ptrdiff_t>(degree) + 1,
                                       s.knots.begin() + static_cast<std::ptrdiff_t>(n), t);
  const std::size_t span = static_cast<std::size_t>(beyond - s.knots.begin()) - 1;
  struct Weighted {
    double x, y, w;
  };
  std::array<Weighted, kMaxSplineDegree + 1> d;
  for (std::size_t j = 0; j <= degree; ++j) {
    const std::size_t index = span - degree + j;
    const double w = s.weights.empty() ? 1.0 : s.weights[index];
    d[j] = {s.control[index].x * w, s.control[index].y * w, w};
  }
  for (std::size_t r = 1; r <= degree; ++r) {
    for (std::size_t j = degree; j >= r; --j) {
      const std::size_t i = span - degree + j;
      const double left = s.knots[i];
      const double right = s.knots[i + degree + 1 - r];
      const double alpha = right == left ? 0 : (t - left) / (right - left);
      d[j] = {(1 - alpha) * d[j - 1].x + alpha * d[j].x, (1 - alpha) * d[j - 1].y + alpha * d[j].y,
              (1 - alpha) * d[j - 1].w + alpha * d[j].w};
    }
  }
  const Weighted& p = d[degree];
  return p.w == 0 ? Point{p.x, p.y} : Point{p.x / p.w, p.y / p.w};
}

}  // namespace

const EntityType& entity_type(std::string_view normalized_type) {
  for (const EntityType& row : kEntityTable) {
    if (row.name == normalized_type) return row;
  }
  return kOtherType;
}

Extrusion extrusion_of(const DxfEntity& entity) {
  return {number_or(entity, 210, 0), number_or(entity, 220, 0), number_or(entity, 230, 1)};
}

bool scales_with_units(const EntityType& type, std::int32_t code) {
  if (code >= 30 && code <= 39) return !has(type.direction_z, code);
  return has(type.unit_lengths, code);
}

bool SplineBudget::take(std::size_t points, int degree) {
  assert(degree <= kMaxSplineDegree && "only evaluable splines are sampled");
  const auto d = static_cast<std::size_t>(std::max(degree, 1));
  // Degrees are at most kMaxSplineDegree and points a few per control point, so this cannot
  // overflow; a work figure beyond what is left is refused whole.
  const std::size_t work = points * d * d;
  if (work > left_) return false;
  left_ -= work;
  return true;
}

double SplineCurve::first() const { return knots[static_cast<std::size_t>(degree)]; }
double SplineCurve::last() const { return knots[control.size()]; }
Point SplineCurve::at(double t) const { return de_boor(*this, t); }

double sweep_to(double start, double a) {
  double d = std::fmod(a - start, kTwoPi);
  if (d < 0) d += kTwoPi;
  return d;
}

std::vector<Point> sample_for_drawing(const SplineCurve& spline, SplineBudget& budget) {
  if (!spline.evaluable) return spline.stand_in;
  const std::size_t steps = std::clamp<std::size_t>(spline.control.size() * 8, 16, 400);
  if (!budget.take(steps + 1, spline.degree)) return spline.stand_in;
  const double first = spline.first();
  const double last = spline.last();
  std::vector<Point> points;
  points.reserve(steps + 1);
  for (std::size_t i = 0; i <= steps; ++i) {
    points.push_back(spline.at(first + (last - first) * static_cast<double>(i) / steps));
  }
  return points;
}

void sample_for_measuring(const SplineCurve& spline, SplineBudget& budget,
                          const std::function<void(Point)>& point) {
  constexpr std::size_t kStepsPerSpan = 64;
  const auto stand_in = [&] {
    for (const Point& p : spline.stand_in) point(p);
  };
  if (!spline.evaluable) return stand_in();
  const auto degree = static_cast<std::size_t>(spline.degree);
  const std::size_t spans = spline.control.size() - degree;
  if (!budget.take(spans * kStepsPerSpan + 2, spline.degree)) return stand_in();
  point(spline.at(spline.first()));
  point(spline.at(spline.last()));
  for (std::size_t k = degree; k < spline.control.size(); ++k) {
    const double a = spline.knots[k];
    const double b = spline.knots[k + 1];
    if (b <= a) continue;
    for (std::size_t i = 0; i < kStepsPerSpan; ++i) {
      point(spline.at(a + (b - a) * static_cast<double>(i) / kStepsPerSpan));
    }
  }
}

bool polyline_closed(const DxfEntity& polyline) { return (flags_of(polyline) & 1) != 0; }

std::optional<Vertex> outline_vertex(const DxfEntity& vertex) {
  const int flags = flags_of(vertex);
  // Spline frame points and the face records of a polyface mesh are not on the outline.
  if ((flags & 16) != 0 || ((flags & 128) != 0 && (flags & 64) == 0)) return std::nullopt;
  const std::optional<Point> at = first_point(vertex, 10);
  if (!at) return std::nullopt;
  return Vertex{*at, number_or(vertex, 42, 0)};
}

Shape decode_shape(const DxfEntity& entity, const EntityType& row) {
  switch (row.kind) {
    case EntityKind::line:
      return point_run(entity, kX2);
    case EntityKind::solid: {
      PointRun run = point_run(entity, kX4);
      if (run.points.size() == 4) std::swap(run.points[2], run.points[3]);
      run.closed = run.points.size() > 2;
      return run;
    }
    case EntityKind::face: {
      PointRun run = point_run(entity, kX4);
      run.closed = run.points.size() > 2;
      return run;
    }
    case EntityKind::point:
    case EntityKind::infinite_line:
      return point_run(entity, kX1);
    case EntityKind::leader:
      return PointRun{points_of(vertex_list(entity, 10)), false};
    case EntityKind::circle:
    case EntityKind::arc:
      return decode_circle(entity, row.kind == EntityKind::circle);
    case EntityKind::ellipse:
      return decode_ellipse(entity);
    case EntityKind::lwpolyline:
      return BulgedPath{vertex_list(entity, 10), polyline_closed(entity)};
    case EntityKind::spline:
      return decode_spline(entity);
    case EntityKind::text:
      return decode_text(entity);
    case EntityKind::mtext:
      return decode_mtext(entity);
    case EntityKind::polyline:  // its shape is in the VERTEX records that follow it
    case EntityKind::vertex:    // only meaningful after a POLYLINE, taken together with it
    case EntityKind::seqend:
    case EntityKind::other:
      break;
  }
  return {};
}

void decode_entities(std::span<const DxfEntity> entities,
                     const std::function<bool(const DecodedEntity&)>& visit) {
  std::string type;
  for (std::size_t i = 0; i < entities.size(); ++i) {
    const DxfEntity& entity = entities[i];
    type = normalize_entity_type(entity.raw_type());
    const EntityType& row = entity_type(type);
    DecodedEntity decoded{&entity, type, &row, {}, extrusion_of(entity)};
    if (row.kind == EntityKind::polyline) {
      BulgedPath path;
      i = decode_polyline(entities, i, path);
      decoded.shape = std::move(path);
    } else {
      decoded.shape = decode_shape(entity, row);
    }
    if (!visit(decoded)) return;
  }
}

}  // namespace geometry
}  // namespace kerfwise
